#pragma once

#include <optional>

#include "platform/common/ForwardingWindowsApi.h"

namespace velbrook::test {

// The real host functions, except for drive figures a real disk cannot
// produce on demand: the test sets the type, the free-space counts, the
// file system's name and whether it keeps Windows' rules for names.
class FakeDisk : public ForwardingWindowsApi {
public:
    explicit FakeDisk(WindowsApi& real) : ForwardingWindowsApi(real) {}

    std::optional<unsigned> type;
    std::optional<DiskFreeSpace> space;
    std::optional<bool> windowsNameRules;
    std::optional<std::string> fileSystem;

    unsigned GetDriveTypeA(const std::string& root) override { return type ? *type : inner_.GetDriveTypeA(root); }
    bool GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& out) override {
        if (!space) return inner_.GetDiskFreeSpaceA(root, out);
        out = *space;
        return true;
    }
    std::string FileSystemName(const std::string& root) override {
        return fileSystem ? *fileSystem : inner_.FileSystemName(root);
    }
    bool KeepsWindowsNameRules(const std::string& root) override {
        return windowsNameRules ? *windowsNameRules : inner_.KeepsWindowsNameRules(root);
    }
};

}  // namespace velbrook::test
