#pragma once

#include <vector>

#include "platform/ByteFile.h"
#include "platform/win32/UniqueHandle.h"

namespace velbrook {

// A file opened with CreateFileW. `destination` marks a copy being written,
// whose failures are weighed as the destination's; others are the source's.
class Win32ByteFile : public ByteFile {
public:
    Win32ByteFile(UniqueHandle handle, std::string path, bool destination);

    std::string Path() const override { return path_; }
    std::int64_t Length() override;
    void ReadAt(std::int64_t offset, std::span<std::byte> buffer) override;
    void WriteAt(std::int64_t offset, std::span<const std::byte> buffer) override;
    void CopyFrom(ByteFile& source, std::int64_t from, std::int64_t to, std::span<std::byte> buffer) override;
    void Flush() override;
    // Windows lets only administrators flush a whole volume; flushing the file
    // puts its data and its entry on the disk, which is what the run needs.
    void FlushDisk() override { Flush(); }
    // Windows gives a new file the access rules of its folder.
    std::uint32_t Permissions() override { return 0; }
    void GrantPermissions(std::uint32_t) override {}
    // Reads from now on go past the system's cache, to the disk itself.
    void ForgetCached() override;
    void Close() override;

private:
    [[noreturn]] void Fail(const char* what, DWORD error) const;
    // Reads through the uncached handle, whose reads must start and end on
    // sector bounds into a buffer aligned alike.
    void ReadUncached(std::int64_t offset, std::span<std::byte> buffer);

    UniqueHandle handle_;
    UniqueHandle uncached_;
    std::vector<std::byte> bounce_;
    std::string path_;
    bool destination_;
};

}  // namespace velbrook
