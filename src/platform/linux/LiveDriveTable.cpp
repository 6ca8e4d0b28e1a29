/*
 * Rebuilds the drive table when the kernel reports a mount change. With no drive held, Current()
 * checks for one at each call; while one is held, only Refresh() does, though Hold() and Release()
 * can rebuild too. The references returned are to table_, which a rebuild overwrites.
 */
#include "platform/linux/LiveDriveTable.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace velbrook {

LiveDriveTable::LiveDriveTable(DriveSources sources)
    : sources_(std::move(sources)), mountInfoWatch_(::open(sources_.mountInfo.c_str(), O_RDONLY | O_CLOEXEC)) {
    // The watch is opened before this first build, so a mount that changes during it is still
    // reported by a later poll.
    Rebuild();
}

const DriveTable& LiveDriveTable::Current() const { return held_.empty() ? Refresh() : table_; }

const DriveTable& LiveDriveTable::Refresh() const {
    if (mountInfoWatch_) {
        // The kernel flags the mount table with POLLPRI when a mount comes or goes.
        pollfd watch{mountInfoWatch_.Get(), POLLPRI, 0};
        // A timeout of zero makes this a look, not a wait.
        if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR))) Rebuild();
    }
    return table_;
}

void LiveDriveTable::Hold(const Drive& drive) {
    // Drops an earlier hold on the same letter, so that held_ has at most one drive for it.
    Release(drive.letter);
    held_.push_back(drive);
    Rebuild();
}

void LiveDriveTable::Release(char letter) {
    const auto before = held_.size();
    std::erase_if(held_, [&](const Drive& d) { return d.letter == letter; });
    if (held_.size() != before) Rebuild();
}

std::optional<std::string> LiveDriveTable::ToHost(const std::string& text) const { return Current().ToHost(text); }

std::optional<std::string> LiveDriveTable::ToText(const std::string& hostPath) const {
    return Current().ToText(hostPath);
}

void LiveDriveTable::Rebuild() const {
    std::ostringstream warnings;
    // Copied because table_ is replaced while the old letters are still needed for the new build.
    const DriveTable previous = table_;
    table_ = DriveTable::Build(sources_, warnings, &previous, held_);
    ++generation_;
    std::istringstream lines(warnings.str());
    std::string line;
    while (std::getline(lines, line)) {
        if (warned_.insert(line).second) std::cerr << line << '\n';
    }
}

}  // namespace velbrook
