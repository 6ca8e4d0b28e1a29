#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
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
// conversion settings, so that a second fill reuses the work. Files in use
// are leased and never evicted; the others go oldest first when the folder
// holds more than its limit. Safe to use from several threads.
class ConversionCache {
public:
    struct Entry {
        std::filesystem::path path;
        std::int64_t bytes = 0;
        std::shared_ptr<const void> lease;
    };

    explicit ConversionCache(std::filesystem::path folder) : folder_(std::move(folder)) { folder_.make_preferred(); }

    // The kept file under `key`, marked as just used.
    std::optional<Entry> Find(const std::string& key);
    // A fresh file to convert into, leased, in the cache's folder (made when missing).
    Entry Scratch(const std::string& key);
    // Gives the finished scratch file its key's name, then trims the cache to `limitBytes`.
    Entry Keep(Entry scratch, const std::string& key, std::int64_t limitBytes);
    // Removes the files not in use, oldest first, until the rest fit in `limitBytes`.
    void Trim(std::int64_t limitBytes);
    // The disk under the cache is full: the older half of what it keeps goes.
    void MakeRoom();

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path PathOf(const std::string& key) const;

private:
    std::shared_ptr<const void> Lease(const std::string& name);
    // The files not in use, oldest first, and the bytes of all; the caller holds the lock.
    struct Kept {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        std::int64_t bytes;
    };
    std::vector<Kept> Evictable(std::int64_t& total);
    void Evict(std::int64_t limitBytes);

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::map<std::string, int> leased_;  // file name → leases held
    std::uint64_t scratches_ = 0;
};

}  // namespace velbrook
