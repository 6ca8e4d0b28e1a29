#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/CacheFileLock.h"
#include "platform/linux/UniqueFd.h"

namespace velbrook {

namespace {

// A shared flock: an exclusive one, which removal takes, waits for every holder.
class LinuxCacheFileLock : public CacheFileLock {
public:
    explicit LinuxCacheFileLock(UniqueFd fd) : fd_(std::move(fd)) {}

private:
    UniqueFd fd_;
};

// The open file is still the one the path names: not removed and replaced meanwhile.
bool StillNamed(int fd, const std::filesystem::path& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

std::unique_ptr<CacheFileLock> CacheFileLock::Use(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd || ::flock(fd.Get(), LOCK_SH) != 0 || !StillNamed(fd.Get(), path)) return nullptr;
    return std::make_unique<LinuxCacheFileLock>(std::move(fd));
}

std::unique_ptr<CacheFileLock> CacheFileLock::Create(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd || ::flock(fd.Get(), LOCK_SH) != 0) return nullptr;
    return std::make_unique<LinuxCacheFileLock>(std::move(fd));
}

bool CacheFileLock::RemoveUnused(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd.Get(), path)) return false;
    // Held exclusively: a process that opens it now finds it gone once it has its lock.
    return ::unlink(path.c_str()) == 0;
}

}  // namespace velbrook
