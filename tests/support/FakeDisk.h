#pragma once

#include <map>
#include <optional>

#include "platform/WindowsApi.h"

namespace velbrook::test {

// The real host functions, except for drive figures a real disk cannot
// produce on demand: the test sets the type and the free-space counts.
class FakeDisk : public WindowsApi {
public:
    explicit FakeDisk(WindowsApi& real) : real_(real) {}

    std::optional<unsigned> type;
    std::optional<DiskFreeSpace> space;

    unsigned GetDriveTypeA(const std::string& root) override { return type ? *type : real_.GetDriveTypeA(root); }
    bool GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& out) override {
        if (!space) return real_.GetDiskFreeSpaceA(root, out);
        out = *space;
        return true;
    }
    std::uint32_t GetUserDefaultLCID() override { return real_.GetUserDefaultLCID(); }
    std::uint32_t GetLogicalDrives() override { return real_.GetLogicalDrives(); }
    bool GetVolumeInformationA(const std::string& root, std::string& label) override {
        return real_.GetVolumeInformationA(root, label);
    }
    std::optional<bool> windowsNameRules;
    std::string VolumeIdentity(const std::string& root) override { return real_.VolumeIdentity(root); }
    bool KeepsWindowsNameRules(const std::string& root) override {
        return windowsNameRules ? *windowsNameRules : real_.KeepsWindowsNameRules(root);
    }
    std::uint32_t GetFileAttributesA(const std::string& path) override { return real_.GetFileAttributesA(path); }
    std::string NormalizePathText(const std::string& text) override { return real_.NormalizePathText(text); }
    std::string ProgramFolder() override { return real_.ProgramFolder(); }
    std::string ProgramBaseName() override { return real_.ProgramBaseName(); }
    std::size_t AnsiLength(const std::string& text) override { return real_.AnsiLength(text); }
    bool FindOrdinaryFile(const std::string& path) override { return real_.FindOrdinaryFile(path); }
    std::int64_t FileLength(const std::string& path) override { return real_.FileLength(path); }
    std::unique_ptr<ByteFile> OpenForReading(const std::string& path) override { return real_.OpenForReading(path); }
    std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override {
        return real_.CreateTemporaryBeside(beside);
    }
    bool DeleteFileA(const std::string& path) override { return real_.DeleteFileA(path); }
    void ReplaceFile(const std::string& from, const std::string& to) override { real_.ReplaceFile(from, to); }
    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override {
        return real_.HoldDestination(folder);
    }
    bool IsSameOrInside(const std::string& inner, const std::string& outer) override {
        return real_.IsSameOrInside(inner, outer);
    }

private:
    WindowsApi& real_;
};

}  // namespace velbrook::test
