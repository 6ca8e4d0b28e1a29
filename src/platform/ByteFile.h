#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/FileError.h"

namespace velbrook {

// An open file for byte access at offsets; closed when destroyed.
class ByteFile {
public:
    virtual ~ByteFile() = default;
    virtual std::string Path() const = 0;
    virtual std::int64_t Length() = 0;
    virtual void ReadAt(std::int64_t offset, std::span<std::byte> buffer) = 0;
    virtual void WriteAt(std::int64_t offset, std::span<const std::byte> buffer) = 0;
    // Copies as many bytes as `buffer` holds of `source` at `from` to this
    // file at `to`, inside the system where it can (the bytes need not pass
    // through the program); `buffer` is room for them where it cannot. A
    // failure names the file it concerns, as ReadAt and WriteAt do.
    virtual void CopyFrom(ByteFile& source, std::int64_t from, std::int64_t to, std::span<std::byte> buffer) = 0;
    // Flushes the file's data to its disk.
    virtual void Flush() = 0;
    // Flushes every cached byte of the disk this file lies on, this file's
    // among them: one flush for many files written one after another.
    virtual void FlushDisk() = 0;
    // Drops the computer's cached copy of the file's flushed bytes, so that
    // the next read asks the disk itself. Where the system offers no such
    // thing, reads come from wherever the system has them.
    virtual void ForgetCached() {}
    // Who may read, write and run the file, as permission bits (0644 ...).
    virtual std::uint32_t Permissions() = 0;
    // Gives a new copy the permissions its source has, less the user's
    // umask, as cp does; a disk that keeps no permissions is left as it is.
    virtual void GrantPermissions(std::uint32_t permissions) = 0;
    virtual void Close() = 0;
};

}  // namespace velbrook
