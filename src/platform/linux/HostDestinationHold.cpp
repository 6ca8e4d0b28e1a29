#include "platform/linux/HostDestinationHold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/DestinationTexts.h"

namespace velbrook {

namespace {

[[noreturn]] void Gone(const Drive& drive) {
    throw FileError(
        std::string(1, drive.letter) + ": is no longer the disk the run started on; it was taken out or replaced",
        ENODEV, false);
}

}  // namespace

HostDestinationHold::HostDestinationHold(LiveDriveTable& drives, const std::string& folder) : drives_(drives) {
    const DriveTable& table = drives.Refresh();
    const auto host = table.ToHost(folder);
    const Drive* drive = folder.empty() ? nullptr : table.Find(folder[0]);
    if (!host || !drive) throw DestinationRefused(kDestinationMissing);
    drive_ = *drive;
    struct stat root {};
    struct stat target {};
    folder_ = UniqueFd(::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_ || ::fstat(folder_.Get(), &target) != 0 || ::stat(drive_.hostRoot.c_str(), &root) != 0) {
        throw DestinationRefused(kDestinationMissing);
    }
    // A link inside the card may lead to a folder on another disk: deleting
    // and copying there would touch that disk and outgrow the card's free space.
    if (target.st_dev != root.st_dev) throw DestinationRefused(kDestinationOffTheDisk);
    if (::flock(folder_.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw DestinationRefused(kDestinationBusy);
        throw DestinationRefused(std::string("The destination folder cannot be locked: ") + std::strerror(errno));
    }
    device_ = root.st_dev;
    drives_.Hold(drive_);
    checkedGeneration_ = drives_.Generation();
}

HostDestinationHold::~HostDestinationHold() { drives_.Release(drive_.letter); }

void HostDestinationHold::Verify() {
    const Drive* now = drives_.Refresh().Find(drive_.letter);
    if (!now || now->hostRoot != drive_.hostRoot) Gone(drive_);
    if (drives_.Generation() == checkedGeneration_) return;
    struct stat root {};
    if (::stat(drive_.hostRoot.c_str(), &root) != 0 || root.st_dev != device_) Gone(drive_);
    checkedGeneration_ = drives_.Generation();
}

void HostDestinationHold::FlushToDisk(const std::string& lastCopy) {
    // syncfs does not reach a driver that runs in user space (FUSE, as
    // exfat-fuse); an fsync of a file and of the folder does.
    if (::syncfs(folder_.Get()) != 0 || ::fsync(folder_.Get()) != 0) {
        throw FileError(std::string("Cannot write the cached data of the destination: ") + std::strerror(errno), errno,
                        false);
    }
    if (lastCopy.empty()) return;
    const auto host = drives_.ToHost(lastCopy);
    UniqueFd file(host ? ::open(host->c_str(), O_RDONLY | O_CLOEXEC) : -1);
    if (!file) return;  // replaced or deleted since; the folder's flush above covers its entry
    if (::fsync(file.Get()) != 0) {
        throw FileError("Cannot write the cached data of " + lastCopy + ": " + std::strerror(errno), errno, false);
    }
}

}  // namespace velbrook
