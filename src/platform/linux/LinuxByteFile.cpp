#include "platform/linux/LinuxByteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/linux/LinuxFailure.h"

namespace velbrook {

LinuxByteFile::LinuxByteFile(UniqueFd fd, std::string path, bool destination, mode_t umask,
                             std::optional<mode_t> created)
    : fd_(std::move(fd)), path_(std::move(path)), destination_(destination), umask_(umask), created_(created) {}

void LinuxByteFile::Fail(const char* what, int error) const {
    if (!destination_) throw SourceError(what, path_, error);
    throw CardError(what, path_, error, CardScopeOf(error));
}

std::int64_t LinuxByteFile::Length() {
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0) Fail("Cannot measure", errno);
    mode_ = info.st_mode;
    return info.st_size;
}

void LinuxByteFile::ReadAt(std::int64_t offset, std::span<std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto got =
            ::pread(fd_.Get(), buffer.data() + done, buffer.size() - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail("Cannot read", errno);
        if (got == 0)
            throw FileError("The file " + path_ + " became shorter while it was copied",
                            destination_ ? FailureScope::CardFile : FailureScope::SourceFile);
        done += static_cast<std::size_t>(got);
    }
}

void LinuxByteFile::WriteAt(std::int64_t offset, std::span<const std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto put =
            ::pwrite(fd_.Get(), buffer.data() + done, buffer.size() - done, offset + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) Fail("Cannot write", errno);
        done += static_cast<std::size_t>(put);
    }
}

std::uint32_t LinuxByteFile::Permissions() {
    if (mode_ == 0) Length();
    return mode_ & 0777;
}

void LinuxByteFile::GrantPermissions(std::uint32_t permissions) {
    const mode_t wanted = static_cast<mode_t>(permissions & 0777) & ~umask_;
    // Most songs want what the copy was made with: no call, which through FUSE is a round trip.
    if (wanted == created_) return;
    // FAT and exFAT keep no permission bits; their drivers may refuse the change.
    (void)::fchmod(fd_.Get(), wanted);
}

void LinuxByteFile::CopyFrom(ByteFile& source, std::int64_t from, std::int64_t to, std::span<std::byte> buffer) {
    auto* host = dynamic_cast<LinuxByteFile*>(&source);
    if (host && KernelCopy(host->fd_.Get(), from, to, buffer.size())) return;
    // Read and write apart, so that a failure tells which of the two files it concerns.
    source.ReadAt(from, buffer);
    WriteAt(to, buffer);
}

namespace {

// Once the kernel has refused copy_file_range (between two kinds of file
// system, as a library disk and a card are), splice is used from then on
// instead of asking again for every song.
std::atomic<bool> copyRangeRefused{false};

// A pipe of 1 MiB for splicing, one a thread, kept from song to song. Its
// size decides the writes a driver hears of: sendfile's pipe of 64 KiB gives
// a FUSE driver (exfat-fuse) twice the requests of cp's 128 KiB writes.
class SplicePipe {
public:
    static constexpr int kBytes = 1 << 20;

    bool Ready() {
        if (!read_) Open();
        return static_cast<bool>(read_);
    }
    int ReadEnd() const { return read_.Get(); }
    int WriteEnd() const { return write_.Get(); }
    // Bytes left in the pipe by a failed write are dropped with it.
    void Drop() {
        read_ = UniqueFd();
        write_ = UniqueFd();
    }

private:
    void Open() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        read_ = UniqueFd(ends[0]);
        write_ = UniqueFd(ends[1]);
        // A system that allows less keeps its own size, and the copy goes on in smaller pieces.
        (void)::fcntl(write_.Get(), F_SETPIPE_SZ, kBytes);
    }

    UniqueFd read_;
    UniqueFd write_;
};

thread_local SplicePipe splicePipe;

}  // namespace

bool LinuxByteFile::KernelCopy(int source, std::int64_t from, std::int64_t to, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const auto step = static_cast<std::int64_t>(done);
        auto in = static_cast<off_t>(from + step);
        ssize_t moved = 0;
        if (!copyRangeRefused) {
            auto out = static_cast<off_t>(to + step);
            moved = ::copy_file_range(source, &in, fd_.Get(), &out, size - done, 0);
            // copy_file_range stays within one kind of file system; splice crosses.
            if (moved < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                copyRangeRefused = true;
                continue;
            }
        } else {
            return SpliceCopy(source, from + step, to + step, size - done);
        }
        if (moved < 0 && errno == EINTR) continue;
        // A failure, or a source cut short, is taken again by reads and writes of
        // their own, which tell which file failed.
        if (moved <= 0) return false;
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

bool LinuxByteFile::SpliceCopy(int source, std::int64_t from, std::int64_t to, std::size_t size) {
    if (!splicePipe.Ready()) return false;
    std::size_t done = 0;
    while (done < size) {
        auto in = static_cast<loff_t>(from + static_cast<std::int64_t>(done));
        const auto got = ::splice(source, &in, splicePipe.WriteEnd(), nullptr,
                                  std::min<std::size_t>(size - done, SplicePipe::kBytes), SPLICE_F_MOVE);
        if (got < 0 && errno == EINTR) continue;
        // Nothing is in the pipe when the read fails.
        if (got <= 0) return false;
        auto out = static_cast<loff_t>(to + static_cast<std::int64_t>(done));
        for (auto left = static_cast<std::size_t>(got); left > 0;) {
            const auto put = ::splice(splicePipe.ReadEnd(), nullptr, fd_.Get(), &out, left, SPLICE_F_MOVE);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                splicePipe.Drop();
                return false;
            }
            left -= static_cast<std::size_t>(put);
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

void LinuxByteFile::Flush() {
    if (::fdatasync(fd_.Get()) != 0) Fail("Cannot flush", errno);
}

void LinuxByteFile::FlushDisk() {
    // syncfs writes back the whole file system; a driver in user space (FUSE)
    // hears only of the fsync, and flushes all it holds when it does.
    if (::syncfs(fd_.Get()) != 0 || ::fdatasync(fd_.Get()) != 0) Fail("Cannot flush", errno);
}

void LinuxByteFile::ForgetCached() {
    const int error = ::posix_fadvise(fd_.Get(), 0, 0, POSIX_FADV_DONTNEED);
    if (error != 0) Fail("Cannot read back", error);
}

void LinuxByteFile::Close() {
    if (fd_ && fd_.Close() != 0 && destination_) Fail("Cannot close", errno);
}

}  // namespace velbrook
