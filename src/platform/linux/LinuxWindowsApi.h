#pragma once

#include <sys/types.h>

#include "platform/WindowsApi.h"
#include "platform/linux/LiveDriveTable.h"

namespace velbrook {

// The kernel and file functions on Linux, over the drive table.
class LinuxWindowsApi : public WindowsApi {
public:
    explicit LinuxWindowsApi(LiveDriveTable& drives);

    unsigned GetDriveTypeA(const std::string& root) override;
    bool GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) override;
    std::uint32_t GetUserDefaultLCID() override;
    std::uint32_t GetLogicalDrives() override;
    bool GetVolumeInformationA(const std::string& root, std::string& label) override;
    bool KeepsWindowsNameRules(const std::string& root) override;
    std::int64_t LargestFileBytes(const std::string& root) override;
    std::string FileSystemName(const std::string& root) override;
    std::string VolumeIdentity(const std::string& root) override;
    std::uint32_t GetFileAttributesA(const std::string& path) override;
    std::string NormalizePathText(const std::string& text) override;
    std::string ProgramFolder() override;
    std::string ProgramBaseName() override;
    std::size_t AnsiLength(const std::string& text) override;
    bool FindOrdinaryFile(const std::string& path) override;
    std::int64_t FileLength(const std::string& path) override;
    std::unique_ptr<ByteFile> OpenForReading(const std::string& path) override;
    std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override;
    bool DeleteFileA(const std::string& path) override;
    void PutInPlace(const std::string& from, const std::string& to) override;
    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override;
    bool IsSameOrInside(const std::string& inner, const std::string& outer) override;

private:
    const Drive* RootDrive(const std::string& root) const;
    // False when the drive's disk is no longer mounted at its folder.
    bool StillMounted(const Drive& drive) const;
    // The name of the link in `folder` (/dev/disk/by-…) that leads to the drive's disk; empty for none.
    std::string DiskLinkName(const Drive& drive, const std::string& folder) const;
    std::string HostPathOrThrow(const std::string& text, FailureScope scope) const;

    LiveDriveTable& drives_;
    // Read once: every copy is given its source's permissions less this.
    mode_t umask_;
};

}  // namespace velbrook
