#pragma once

#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velbrook {

struct Drive {
    char letter;           // upper case
    std::string hostRoot;  // absolute host folder, no trailing slash except "/"
    unsigned type;         // DRIVE_REMOVABLE, DRIVE_FIXED, ...
    std::string device;    // "major:minor" of the disk mounted there; empty for a plain folder
    bool pinned = false;   // given by the drive file
};

// Where the drive table is read from; every root can point at a fixture.
struct DriveSources {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysRoot = "/sys";
    std::string driveFile;  // the user's pinned letters; empty for none
    std::string diskByLabel = "/dev/disk/by-label";
    std::string diskByUuid = "/dev/disk/by-uuid";
};

// The drive-letter table: C: is "/", pinned letters from the drive file, then
// removable mounts on the lowest free letters from D: upward.
class DriveTable {
public:
    // Malformed drive-file lines are reported on `warnings` and skipped. A
    // letter pinned as removable counts only while a disk is mounted exactly
    // at its folder; "removable-folder" makes a plain folder act as a card.
    //
    // `previous` is the table this one replaces: a disk that is still mounted
    // keeps its letter, and new disks get free ones. A `held` drive (a run is
    // using it) keeps its letter only while the same disk is mounted at the
    // same folder; otherwise the letter stays empty rather than moving on.
    static DriveTable Build(const DriveSources& sources, std::ostream& warnings, const DriveTable* previous = nullptr,
                            const std::vector<Drive>& held = {});

    const std::vector<Drive>& Drives() const { return drives_; }
    const Drive* Find(char letter) const;
    // Mount points of the kernel's own file systems (proc, sysfs ...): no place for music.
    bool IsKernelMount(const std::string& hostPath) const { return kernelMounts_.contains(hostPath); }
    // The drive whose root is exactly this host folder, if any.
    const Drive* RootedAt(const std::string& hostPath) const;

    std::optional<std::string> ToHost(const std::string& text) const;
    std::optional<std::string> ToText(const std::string& hostPath) const;

private:
    std::vector<Drive> drives_;
    std::set<std::string> kernelMounts_;
};

}  // namespace velbrook
