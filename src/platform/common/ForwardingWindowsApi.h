/*
 * Wraps a WindowsApi so that a subclass can replace single calls while the rest reach the wrapped
 * object with arguments, results and exceptions unchanged. An override takes effect only for calls
 * made through the wrapper: what the wrapped object calls on itself does not come back here. Each
 * pure virtual function of WindowsApi and FilePlacement needs a forwarder here, or the class stays
 * abstract.
 */
#pragma once

#include "platform/WindowsApi.h"

namespace velbrook {

// Passes every call on to another WindowsApi; a subclass changes the few it
// must (a test's fixed disk figures, a dry run that writes nothing).
class ForwardingWindowsApi : public WindowsApi {
public:
    explicit ForwardingWindowsApi(WindowsApi& inner) : inner_(inner) {}

    unsigned GetDriveTypeA(const std::string& root) override { return inner_.GetDriveTypeA(root); }
    bool GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) override {
        return inner_.GetDiskFreeSpaceA(root, space);
    }
    std::uint32_t GetUserDefaultLCID() override { return inner_.GetUserDefaultLCID(); }
    std::uint32_t GetLogicalDrives() override { return inner_.GetLogicalDrives(); }
    bool GetVolumeInformationA(const std::string& root, std::string& label) override {
        return inner_.GetVolumeInformationA(root, label);
    }
    std::string VolumeIdentity(const std::string& root) override { return inner_.VolumeIdentity(root); }
    bool KeepsWindowsNameRules(const std::string& root) override { return inner_.KeepsWindowsNameRules(root); }
    std::int64_t LargestFileBytes(const std::string& root) override { return inner_.LargestFileBytes(root); }
    std::string FileSystemName(const std::string& root) override { return inner_.FileSystemName(root); }
    std::uint32_t GetFileAttributesA(const std::string& path) override { return inner_.GetFileAttributesA(path); }
    std::string NormalizePathText(const std::string& text) override { return inner_.NormalizePathText(text); }
    std::string ProgramFolder() override { return inner_.ProgramFolder(); }
    std::string ProgramBaseName() override { return inner_.ProgramBaseName(); }
    std::size_t AnsiLength(const std::string& text) override { return inner_.AnsiLength(text); }
    bool FindOrdinaryFile(const std::string& path) override { return inner_.FindOrdinaryFile(path); }
    std::int64_t FileLength(const std::string& path) override { return inner_.FileLength(path); }
    std::unique_ptr<ByteFile> OpenForReading(const std::string& path) override { return inner_.OpenForReading(path); }
    std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override {
        return inner_.CreateTemporaryBeside(beside);
    }
    bool DeleteFileA(const std::string& path) override { return inner_.DeleteFileA(path); }
    void PutInPlace(const std::string& from, const std::string& to) override { inner_.PutInPlace(from, to); }
    // The hold comes from the wrapped object and works without this wrapper, so a subclass that
    // overrides PutInPlace or DeleteFileA does not change what the hold does. To change that too,
    // override this method and wrap the hold it returns, for instance in a
    // ForwardingDestinationHold.
    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override {
        return inner_.HoldDestination(folder);
    }
    bool IsSameOrInside(const std::string& inner, const std::string& outer) override {
        return inner_.IsSameOrInside(inner, outer);
    }

protected:
    // Not owned: the wrapped object must outlive this one.
    WindowsApi& inner_;
};

}  // namespace velbrook
