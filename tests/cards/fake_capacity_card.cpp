// A card of fake capacity, as a FUSE file system over a folder: it claims
// CLAIMED bytes but keeps only the first REAL bytes written to it; whatever
// is written after those is stored as zeros, and reads return what was
// stored. Files are opened with direct I/O, so every read reaches the card.
//
//   fake_capacity_card BACKING REAL CLAIMED MOUNTPOINT [fuse options]
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The one state of the file system. `writtenBytes` counts what was ever written, not what is held,
// so deleting or overwriting a file gives no real capacity back.
struct Card {
    std::string backing;
    std::int64_t realBytes = 0;
    std::int64_t claimedBytes = 0;
    std::int64_t writtenBytes = 0;
};

Card card;

// FUSE paths start with a slash and are relative to the mount, so joining is enough: "/tmp/kept"
// and "/a.mp3" give "/tmp/kept/a.mp3".
std::string Backing(const char* path) { return card.backing + path; }

// Turns the C library's -1 with errno into the negative error number that FUSE expects. It has to
// wrap the call directly, before anything else can change errno.
int Result(int value) { return value < 0 ? -errno : value; }

// Adds up file lengths. The zeros stored past the real capacity count too, so the card appears to
// fill up as an honest one would.
std::int64_t StoredBytes() {
    std::int64_t bytes = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(card.backing, error)) {
        if (entry.is_regular_file(error)) bytes += static_cast<std::int64_t>(entry.file_size(error));
    }
    return bytes;
}

int GetAttributes(const char* path, struct stat* status, fuse_file_info* file) {
    // An open file is asked through its descriptor, which still works after its name was changed
    // or removed.
    if (file) return Result(::fstat(static_cast<int>(file->fh), status));
    return Result(::lstat(Backing(path).c_str(), status));
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* folder = ::opendir(Backing(path).c_str());
    if (!folder) return -errno;
    while (const dirent* entry = ::readdir(folder)) {
        // Offset 0 tells FUSE that the whole listing comes in one call, which is why the offset
        // passed in is not used. A nonzero answer means the buffer takes no more.
        if (fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    ::closedir(folder);
    return 0;
}

int MakeFolder(const char* path, mode_t mode) { return Result(::mkdir(Backing(path).c_str(), mode)); }
int RemoveFolder(const char* path) { return Result(::rmdir(Backing(path).c_str())); }
int RemoveFile(const char* path) { return Result(::unlink(Backing(path).c_str())); }

int Rename(const char* from, const char* to, unsigned int flags) {
    // The flags go through unchanged, so a rename that must not replace its target is refused by
    // the backing folder itself.
    return Result(::renameat2(AT_FDCWD, Backing(from).c_str(), AT_FDCWD, Backing(to).c_str(), flags));
}

int Create(const char* path, mode_t mode, fuse_file_info* file) {
    const int fd = ::open(Backing(path).c_str(), file->flags, mode);
    if (fd < 0) return -errno;
    // The descriptor travels in `fh`: Read, Write, Sync and Release take it from there, and
    // Release closes it.
    file->fh = static_cast<std::uint64_t>(fd);
    file->direct_io = 1;
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    const int fd = ::open(Backing(path).c_str(), file->flags);
    if (fd < 0) return -errno;
    file->fh = static_cast<std::uint64_t>(fd);
    file->direct_io = 1;
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    return Result(static_cast<int>(::pread(static_cast<int>(file->fh), buffer, size, offset)));
}

// The bytes past the real capacity are lost: the card stores zeros for them.
int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    // With 3,000,000 real bytes and 2,990,000 written, a write of 20,000 keeps 10,000 and stores
    // 10,000 zeros. The count is then 3,010,000, the difference is negative, and the clamp keeps 0
    // bytes of later writes.
    const auto kept = static_cast<std::size_t>(
        std::clamp<std::int64_t>(card.realBytes - card.writtenBytes, 0, static_cast<std::int64_t>(size)));
    std::vector<char> stored(buffer, buffer + kept);
    stored.resize(size, '\0');
    card.writtenBytes += static_cast<std::int64_t>(size);
    // The full size is written and reported, so the writer sees a success and the file has the
    // expected length.
    return Result(static_cast<int>(::pwrite(static_cast<int>(file->fh), stored.data(), size, offset)));
}

int Release(const char*, fuse_file_info* file) { return Result(::close(static_cast<int>(file->fh))); }
int Sync(const char*, int, fuse_file_info* file) { return Result(::fsync(static_cast<int>(file->fh))); }
int SyncFolder(const char*, int, fuse_file_info*) { return 0; }

int Truncate(const char* path, off_t length, fuse_file_info* file) {
    // FUSE passes a handle when the file is open; otherwise the path has to do.
    if (file) return Result(::ftruncate(static_cast<int>(file->fh), length));
    return Result(::truncate(Backing(path).c_str(), length));
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info*) { return Result(::chmod(Backing(path).c_str(), mode)); }

int SetTimes(const char* path, const timespec times[2], fuse_file_info*) {
    // Sets the times of a link itself, in line with the lstat in GetAttributes.
    return Result(::utimensat(AT_FDCWD, Backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

// The card tells the room it claims, less what it holds.
int FileSystemStatus(const char*, struct statvfs* status) {
    constexpr std::int64_t kBlock = 4096;
    *status = {};
    status->f_bsize = status->f_frsize = kBlock;
    status->f_blocks = static_cast<fsblkcnt_t>(card.claimedBytes / kBlock);
    // Never below zero, and rounded down to whole blocks: 25,165,824 claimed bytes with 3,000,000
    // stored leave 22,165,824, which is 5,411 free blocks of 6,144.
    status->f_bfree = status->f_bavail =
        static_cast<fsblkcnt_t>(std::max<std::int64_t>(card.claimedBytes - StoredBytes(), 0) / kBlock);
    status->f_namemax = 255;
    return 0;
}

void* Init(fuse_conn_info*, fuse_config* config) {
    config->direct_io = 1;
    // With no caching time the kernel asks again for names and attributes, so changes made
    // directly in the backing folder show at once.
    config->entry_timeout = config->attr_timeout = config->negative_timeout = 0;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s BACKING REAL CLAIMED MOUNTPOINT [fuse options]\n", argv[0]);
        return 2;
    }
    // Made absolute so that later lookups do not depend on the working directory.
    card.backing = fs::absolute(argv[1]).string();
    card.realBytes = std::atoll(argv[2]);
    card.claimedBytes = std::atoll(argv[3]);
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readdir = ReadFolder;
    operations.mkdir = MakeFolder;
    operations.rmdir = RemoveFolder;
    operations.unlink = RemoveFile;
    operations.rename = Rename;
    operations.create = Create;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.release = Release;
    operations.fsync = Sync;
    operations.fsyncdir = SyncFolder;
    operations.truncate = Truncate;
    operations.chmod = ChangeMode;
    operations.utimens = SetTimes;
    operations.statfs = FileSystemStatus;
    operations.init = Init;
    // -f keeps the driver in the process that was started, so its parent can wait for that pid. -s
    // serves one request at a time, which `writtenBytes` relies on, as it is updated without a
    // lock.
    std::vector<char*> arguments{argv[0], argv[4], const_cast<char*>("-f"), const_cast<char*>("-s")};
    // Further options follow the fixed ones, such as `-o fsname=fakecard`.
    for (int i = 5; i < argc; ++i) arguments.push_back(argv[i]);
    return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &operations, nullptr);
}
