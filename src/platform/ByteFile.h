#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace velbrook {

// A failure of file access. `perFile` marks a failure tied to one file (a
// vanished source, a name the disk refuses, no room left); the others mean the
// folder or the disk itself failed. `onSource` marks a failure of reading a
// source file, which the run weighs against the state of the source disk.
struct FileError : std::runtime_error {
    FileError(const std::string& message, int error, bool onlyThisFile, bool sourceSide = false)
        : std::runtime_error(message), errorNumber(error), perFile(onlyThisFile), onSource(sourceSide) {}
    int errorNumber;
    bool perFile;
    bool onSource;
};

// A folder that can take no more entries although its disk has room: the
// fixed root folder of a FAT12 or FAT16 card. Nothing of the file was written.
struct FolderFull : FileError {
    using FileError::FileError;
};

// An open file for byte access at offsets; closed when destroyed.
class ByteFile {
public:
    virtual ~ByteFile() = default;
    virtual std::string Path() const = 0;
    virtual std::int64_t Length() = 0;
    virtual void ReadAt(std::int64_t offset, std::span<std::byte> buffer) = 0;
    virtual void WriteAt(std::int64_t offset, std::span<const std::byte> buffer) = 0;
    // Copies `size` bytes of `source` at `offset` to this file at the same
    // offset, inside the system where it can (the bytes need not pass through
    // the program); `buffer` is room for one such piece where it cannot. A
    // failure names the file it concerns, as ReadAt and WriteAt do.
    virtual void CopyFrom(ByteFile& source, std::int64_t offset, std::span<std::byte> buffer) = 0;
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
