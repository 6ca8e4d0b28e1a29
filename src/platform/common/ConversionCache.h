#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velbrook {

// A path from a UTF-8 text, and back: the narrow forms of std::filesystem
// follow the code page on Windows.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8Of(const std::filesystem::path& path);

// Converted songs kept on the computer's disk, one file per song and set of
// conversion settings, so that a second fill reuses the work. Several
// processes may share the folder: a file in use by any of them is leased
// through the system (CacheFileLock) and never evicted; the others go oldest
// first when the folder holds more than its limit. Each conversion writes a
// scratch file of its own, created exclusively, and a finished one never
// replaces a kept file. Safe to use from several threads.
class ConversionCache {
public:
    struct Entry {
        std::filesystem::path path;
        std::int64_t bytes = 0;
        std::shared_ptr<const void> lease;
    };

    explicit ConversionCache(std::filesystem::path folder);

    // The kept file under `key`, leased and marked as just used.
    std::optional<Entry> Find(const std::string& key);
    // A fresh file of this process's own to convert into, leased, in the
    // cache's folder (made when missing). Throws std::filesystem::filesystem_error.
    Entry Scratch(const std::string& key);
    // Gives the finished scratch file its key's name, where no other
    // conversion of the same key was kept first, then trims the cache to
    // `limitBytes`. Nullopt when the kept file went before it could be leased.
    std::optional<Entry> Keep(Entry scratch, const std::string& key, std::int64_t limitBytes);
    // Removes the files not in use, oldest first, until the rest fit in `limitBytes`.
    void Trim(std::int64_t limitBytes);
    // The disk under the cache is full: the older half of what it keeps
    // goes; false when nothing could go and no other conversion is under way.
    bool MakeRoom();

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path PathOf(const std::string& key) const;

private:
    // The kept files, oldest first, and the bytes of all; `converting` tells
    // whether a conversion is under way. The caller holds the lock.
    struct Kept {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        std::int64_t bytes;
    };
    std::vector<Kept> Evictable(std::int64_t& total, bool* converting = nullptr);
    // The bytes removed.
    std::int64_t Evict(std::int64_t limitBytes);

    std::filesystem::path folder_;
    std::mutex mutex_;
    // Tells this process's scratch files from other processes'.
    std::string token_;
    std::uint64_t scratches_ = 0;
};

}  // namespace velbrook
