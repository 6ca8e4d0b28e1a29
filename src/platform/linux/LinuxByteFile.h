#pragma once

#include <optional>

#include "platform/ByteFile.h"
#include "platform/linux/UniqueFd.h"

namespace velbrook {

// Byte access to one host file through its descriptor. `destination` tells
// which errors concern only this file and which the disk it lies on.
class LinuxByteFile : public ByteFile {
public:
    // `umask` is the process's, applied to the permissions a copy is given;
    // `created` the permissions the file was made with, where they are known.
    LinuxByteFile(UniqueFd fd, std::string path, bool destination, mode_t umask = 022,
                  std::optional<mode_t> created = std::nullopt);

    std::string Path() const override { return path_; }
    std::int64_t Length() override;
    void ReadAt(std::int64_t offset, std::span<std::byte> buffer) override;
    void WriteAt(std::int64_t offset, std::span<const std::byte> buffer) override;
    void CopyFrom(ByteFile& source, std::int64_t from, std::int64_t to, std::span<std::byte> buffer) override;
    void Flush() override;
    void FlushDisk() override;
    void ForgetCached() override;
    std::uint32_t Permissions() override;
    void GrantPermissions(std::uint32_t permissions) override;
    void Close() override;

private:
    [[noreturn]] void Fail(const char* what, int error) const;

    // Copies inside the kernel; false when it cannot for these two files.
    bool KernelCopy(int source, std::int64_t from, std::int64_t to, std::size_t size);
    // Copies through the thread's pipe; false when it cannot.
    bool SpliceCopy(int source, std::int64_t from, std::int64_t to, std::size_t size);

    UniqueFd fd_;
    std::string path_;
    bool destination_;
    mode_t umask_;
    std::optional<mode_t> created_;
    // The mode from the last fstat, so that asking for the permissions costs no second call.
    mode_t mode_ = 0;
};

}  // namespace velbrook
