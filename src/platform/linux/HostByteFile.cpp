/*
 * Implements positioned reads and writes, flushing and permission handling on one open descriptor.
 * Failing system calls mostly go through Fail, which turns errno into a FileError and uses the
 * destination flag to decide whether the error concerns this file alone. Transfers pass explicit
 * offsets, so they neither use nor move the descriptor's own position.
 */
#include "platform/linux/HostByteFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace velbrook {

bool IsPerFileDestinationError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EINVAL || error == ENAMETOOLONG ||
           error == EILSEQ || error == EEXIST;
}

HostByteFile::HostByteFile(UniqueFd fd, std::string path, bool destination)
    : fd_(std::move(fd)), path_(std::move(path)), destination_(destination) {}

// An error on a source always counts as concerning that file alone; only a destination's error is
// sorted by its code.
void HostByteFile::Fail(const char* what, int error) const {
    const bool perFile = destination_ ? IsPerFileDestinationError(error) : true;
    throw FileError(std::string(what) + " " + path_ + ": " + std::strerror(error), error, perFile, !destination_);
}

std::int64_t HostByteFile::Length() {
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0) Fail("Cannot measure", errno);
    return info.st_size;
}

// One pread may return less than asked: if 60 of 100 bytes arrive, the next call asks for 40 at
// offset + 60. The call returns only once the buffer is full.
void HostByteFile::ReadAt(std::int64_t offset, std::span<std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto got = ::pread(fd_.Get(), buffer.data() + done, buffer.size() - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail("Cannot read", errno);
        // End of file sets no errno, so this throws directly with ENODATA instead of going through
        // Fail.
        if (got == 0) throw FileError("The file " + path_ + " became shorter while it was copied", ENODATA, true, !destination_);
        done += static_cast<std::size_t>(got);
    }
}

void HostByteFile::WriteAt(std::int64_t offset, std::span<const std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto put = ::pwrite(fd_.Get(), buffer.data() + done, buffer.size() - done, offset + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) Fail("Cannot write", errno);
        done += static_cast<std::size_t>(put);
    }
}

namespace {

// The process's umask, read without changing it (umask() would, for every thread).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value is octal text: "0022" must be parsed in base 8 to give 022.
        if (line.starts_with("Umask:")) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

}  // namespace

std::uint32_t HostByteFile::Permissions() {
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0) Fail("Cannot measure", errno);
    return info.st_mode & 0777;
}

// Applies the umask as creating a file would: 0666 under a umask of 022 becomes 0644.
void HostByteFile::GrantPermissions(std::uint32_t permissions) {
    // FAT and exFAT keep no permission bits; their drivers may refuse the change.
    (void)::fchmod(fd_.Get(), static_cast<mode_t>(permissions & 0777) & ~CurrentUmask());
}

void HostByteFile::Flush() {
    if (::fdatasync(fd_.Get()) != 0) Fail("Cannot flush", errno);
}

// Closing can report a write that failed late, which matters for a destination; a source was only
// read, so its error is ignored.
void HostByteFile::Close() {
    if (fd_ && fd_.Close() != 0 && destination_) Fail("Cannot close", errno);
}

}  // namespace velbrook
