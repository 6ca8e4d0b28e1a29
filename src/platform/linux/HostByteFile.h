#pragma once

#include "platform/ByteFile.h"
#include "platform/linux/UniqueFd.h"

namespace velbrook {

// Byte access to one host file through its descriptor. `destination` tells
// which errors concern only this file and which the disk it lies on.
class HostByteFile : public ByteFile {
public:
    HostByteFile(UniqueFd fd, std::string path, bool destination);

    std::string Path() const override { return path_; }
    std::int64_t Length() override;
    void ReadAt(std::int64_t offset, std::span<std::byte> buffer) override;
    void WriteAt(std::int64_t offset, std::span<const std::byte> buffer) override;
    void Flush() override;
    std::uint32_t Permissions() override;
    void GrantPermissions(std::uint32_t permissions) override;
    void Close() override;

private:
    [[noreturn]] void Fail(const char* what, int error) const;

    UniqueFd fd_;
    std::string path_;
    bool destination_;
};

// Errors of a destination file that concern only that file: the disk refused
// its name or has no room for it. Any other error means the disk failed.
bool IsPerFileDestinationError(int error);

}  // namespace velbrook
