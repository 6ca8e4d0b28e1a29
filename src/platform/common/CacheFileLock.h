#pragma once

#include <filesystem>
#include <memory>

namespace velbrook {

// A file of the conversion cache held as in use, where every process sees
// it: while any process holds one, no process removes the file. The system
// lets go of it when the holder drops it or dies.
class CacheFileLock {
public:
    virtual ~CacheFileLock() = default;

    // Holds the file at `path`; null when there is no file there (removed meanwhile).
    static std::unique_ptr<CacheFileLock> Use(const std::filesystem::path& path);
    // Makes a new, empty file at `path` and holds it; null when the name is taken.
    static std::unique_ptr<CacheFileLock> Create(const std::filesystem::path& path);
    // Removes the file unless some process holds it; true when it was removed.
    static bool RemoveUnused(const std::filesystem::path& path);
};

}  // namespace velbrook
