#include "platform/common/ConversionCache.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <system_error>
#include <vector>

#include "platform/common/CacheFileLock.h"

namespace velbrook {

namespace fs = std::filesystem;

namespace {

constexpr auto kAbandoned = std::chrono::hours(1);
constexpr int kScratchAttempts = 100;

std::string Hex(std::uint64_t value) {
    constexpr const char* kDigits = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 15];
    return text;
}

// FNV-1a: a file name for a key of any length and any bytes.
std::string NameOf(const std::string& key) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return Hex(hash) + ".mp3";
}

std::shared_ptr<const void> LeaseOf(std::unique_ptr<CacheFileLock> lock) {
    return std::shared_ptr<const void>(std::move(lock));
}

}  // namespace

fs::path PathFromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

ConversionCache::ConversionCache(fs::path folder) : folder_(std::move(folder)) {
    folder_.make_preferred();
    std::random_device random;
    token_ = Hex((std::uint64_t{random()} << 32) | random());
}

fs::path ConversionCache::PathOf(const std::string& key) const { return folder_ / NameOf(key); }

std::optional<ConversionCache::Entry> ConversionCache::Find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const fs::path path = PathOf(key);
    auto lease = CacheFileLock::Use(path);
    if (!lease) return std::nullopt;
    std::error_code error;
    const auto bytes = fs::file_size(path, error);
    if (error) return std::nullopt;
    // Eviction goes by the time of last use.
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    return Entry{path, static_cast<std::int64_t>(bytes), LeaseOf(std::move(lease))};
}

ConversionCache::Entry ConversionCache::Scratch(const std::string& key) {
    const std::lock_guard lock(mutex_);
    fs::create_directories(folder_);
    for (int attempt = 0; attempt < kScratchAttempts; ++attempt) {
        // Another process converting the same song writes a file of its own.
        const fs::path path = folder_ / (NameOf(key) + "." + token_ + "-" + std::to_string(++scratches_) + ".part");
        if (auto lease = CacheFileLock::Create(path)) return {path, 0, LeaseOf(std::move(lease))};
    }
    throw fs::filesystem_error("Cannot create a file to convert into", folder_,
                               std::make_error_code(std::errc::file_exists));
}

std::optional<ConversionCache::Entry> ConversionCache::Keep(Entry scratch, const std::string& key,
                                                            std::int64_t limitBytes) {
    std::optional<Entry> kept;
    {
        const std::lock_guard lock(mutex_);
        const fs::path path = PathOf(key);
        // Windows renames no file that is held open.
        scratch.lease.reset();
        std::error_code error;
        // A second name for the same file: an entry of the key that is there already stays as it is.
        fs::create_hard_link(scratch.path, path, error);
        if (error && !fs::exists(path)) fs::rename(scratch.path, path, error);
        fs::remove(scratch.path, error);
        if (auto lease = CacheFileLock::Use(path)) {
            const auto bytes = fs::file_size(path, error);
            if (!error) kept = Entry{path, static_cast<std::int64_t>(bytes), LeaseOf(std::move(lease))};
        }
    }
    Trim(limitBytes);
    return kept;
}

void ConversionCache::Trim(std::int64_t limitBytes) {
    const std::lock_guard lock(mutex_);
    Evict(limitBytes);
}

bool ConversionCache::MakeRoom() {
    const std::lock_guard lock(mutex_);
    std::int64_t total = 0;
    bool converting = false;
    Evictable(total, &converting);
    // Another conversion's file takes room that comes back when it fails, or that a later eviction frees.
    return Evict(total / 2) > 0 || converting;
}

std::vector<ConversionCache::Kept> ConversionCache::Evictable(std::int64_t& total, bool* converting) {
    std::vector<Kept> files;
    total = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        if (!entry.is_regular_file(error)) continue;
        if (entry.path().extension() == ".part") {
            // A conversion under way holds its file; one a killed run left does not.
            const bool old = fs::file_time_type::clock::now() - entry.last_write_time(error) > kAbandoned;
            const bool removed = old && !error && CacheFileLock::RemoveUnused(entry.path());
            if (converting && !removed) *converting = true;
            continue;
        }
        const auto bytes = static_cast<std::int64_t>(entry.file_size(error));
        if (error) continue;
        total += bytes;
        files.push_back({entry.path(), entry.last_write_time(error), bytes});
    }
    std::sort(files.begin(), files.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    return files;
}

std::int64_t ConversionCache::Evict(std::int64_t limitBytes) {
    std::int64_t total = 0;
    std::int64_t removed = 0;
    for (const auto& file : Evictable(total)) {
        if (total <= limitBytes) break;
        // A file that any process holds stays.
        if (CacheFileLock::RemoveUnused(file.path)) {
            total -= file.bytes;
            removed += file.bytes;
        }
    }
    return removed;
}

}  // namespace velbrook
