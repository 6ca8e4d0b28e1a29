/*
 * Protects a cached file by means of Windows sharing rules: each lock is an open handle that omits
 * FILE_SHARE_DELETE, so RemoveUnused, which simply tries the delete, fails as long as a lock from
 * Use or Create is alive. Destroying the lock closes the handle and lets the file go.
 */
#include "platform/WindowsApi.h"
#include "platform/common/CacheFileLock.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Win32Headers.h"

namespace velbrook {

namespace {

// An open handle that does not share deletion: nobody removes the file while it is open.
class Win32CacheFileLock : public CacheFileLock {
public:
    explicit Win32CacheFileLock(UniqueHandle handle) : handle_(std::move(handle)) {}

private:
    UniqueHandle handle_;
};

}  // namespace

std::unique_ptr<CacheFileLock> CacheFileLock::Use(const std::filesystem::path& path) {
    UniqueHandle handle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return nullptr;
    return std::make_unique<Win32CacheFileLock>(std::move(handle));
}

std::unique_ptr<CacheFileLock> CacheFileLock::Create(const std::filesystem::path& path) {
    // CREATE_NEW makes test and creation one step: of two callers for one path, the second gets
    // nullptr.
    UniqueHandle handle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return nullptr;
    return std::make_unique<Win32CacheFileLock>(std::move(handle));
}

bool CacheFileLock::RemoveUnused(const std::filesystem::path& path) { return ::DeleteFileW(path.c_str()) != 0; }

}  // namespace velbrook
