/*
 * Declares the Windows side of the WindowsApi interface. The class adds no fields of its own, so a
 * call leaves nothing behind in the object for the next one; what lasts is on the disk or in the
 * file and hold objects handed to the caller.
 */
#pragma once

#include "platform/WindowsApi.h"

namespace velbrook {

// The kernel and file functions on Windows: the wide functions, with path
// texts converted strictly between UTF-8 and UTF-16.
class Win32WindowsApi : public WindowsApi {
public:
    unsigned GetDriveTypeA(const std::string& root) override;
    // Leaves `space` unchanged when it returns false.
    bool GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) override;
    std::uint32_t GetUserDefaultLCID() override;
    // One bit for each drive letter, A: being the lowest: 0x14 means C: and E:.
    std::uint32_t GetLogicalDrives() override;
    bool GetVolumeInformationA(const std::string& root, std::string& label) override;
    std::string VolumeIdentity(const std::string& root) override;
    // Every Windows file system keeps the rules for names.
    bool KeepsWindowsNameRules(const std::string&) override { return true; }
    std::int64_t LargestFileBytes(const std::string& root) override;
    std::string FileSystemName(const std::string& root) override;
    std::uint32_t GetFileAttributesA(const std::string& path) override;
    // Path texts are passed on as they are, with no change of Unicode form.
    std::string NormalizePathText(const std::string& text) override { return text; }
    std::string ProgramFolder() override;
    std::string ProgramBaseName() override;
    std::size_t AnsiLength(const std::string& text) override { return text.size(); }
    bool FindOrdinaryFile(const std::string& path) override;
    std::int64_t FileLength(const std::string& path) override;
    std::unique_ptr<ByteFile> OpenForReading(const std::string& path) override;
    // The new file has a name of its own, which PutInPlace takes as `from`.
    std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override;
    bool DeleteFileA(const std::string& path) override;
    void PutInPlace(const std::string& from, const std::string& to) override;
    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override;
    bool IsSameOrInside(const std::string& inner, const std::string& outer) override;
};

}  // namespace velbrook
