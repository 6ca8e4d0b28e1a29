#include "platform/linux/LiveDriveTable.h"

#include <fcntl.h>
#include <poll.h>

#include <iostream>

namespace velbrook {

LiveDriveTable::LiveDriveTable(DriveSources sources)
    : sources_(std::move(sources)),
      mountInfoWatch_(::open(sources_.mountInfo.c_str(), O_RDONLY | O_CLOEXEC)) {
    Rebuild();
}

const DriveTable& LiveDriveTable::Current() const {
    if (mountInfoWatch_) {
        // The kernel flags the mount table with POLLPRI when a mount comes or goes.
        pollfd watch{mountInfoWatch_.Get(), POLLPRI, 0};
        if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR))) Rebuild();
    }
    return table_;
}

std::optional<std::string> LiveDriveTable::ToHost(const std::string& text) const { return Current().ToHost(text); }

std::optional<std::string> LiveDriveTable::ToText(const std::string& hostPath) const {
    return Current().ToText(hostPath);
}

void LiveDriveTable::Rebuild() const {
    std::set<std::string> lost;
    for (const auto& mount : pinnedMounts_) lost.insert(mount);
    table_ = DriveTable::Build(sources_, std::cerr, lost);
    for (const auto& drive : table_.Drives()) {
        if (table_.MountPoints().contains(drive.hostRoot) && drive.hostRoot != "/") pinnedMounts_.insert(drive.hostRoot);
    }
}

}  // namespace velbrook
