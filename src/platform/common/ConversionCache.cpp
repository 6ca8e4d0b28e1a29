#include "platform/common/ConversionCache.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

namespace velbrook {

namespace fs = std::filesystem;

namespace {

constexpr auto kAbandoned = std::chrono::hours(1);

// FNV-1a: a file name for a key of any length and any bytes.
std::string NameOf(const std::string& key) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    constexpr const char* kDigits = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) name[static_cast<std::size_t>(i)] = kDigits[hash & 15];
    return name + ".mp3";
}

}  // namespace

fs::path PathFromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

fs::path ConversionCache::PathOf(const std::string& key) const { return folder_ / NameOf(key); }

std::shared_ptr<const void> ConversionCache::Lease(const std::string& name) {
    ++leased_[name];
    return {nullptr, [this, name](const void*) {
                const std::lock_guard lock(mutex_);
                if (--leased_[name] == 0) leased_.erase(name);
            }};
}

std::optional<ConversionCache::Entry> ConversionCache::Find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const fs::path path = PathOf(key);
    std::error_code error;
    const auto bytes = fs::file_size(path, error);
    if (error) return std::nullopt;
    // Eviction goes by the time of last use.
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    return Entry{path, static_cast<std::int64_t>(bytes), Lease(path.filename().string())};
}

ConversionCache::Entry ConversionCache::Scratch(const std::string& key) {
    const std::lock_guard lock(mutex_);
    fs::create_directories(folder_);
    const std::string name = NameOf(key) + "." + std::to_string(++scratches_) + ".part";
    return {folder_ / name, 0, Lease(name)};
}

ConversionCache::Entry ConversionCache::Keep(Entry scratch, const std::string& key, std::int64_t limitBytes) {
    Entry kept;
    {
        const std::lock_guard lock(mutex_);
        kept.path = PathOf(key);
        kept.lease = Lease(kept.path.filename().string());
        fs::rename(scratch.path, kept.path);
        kept.bytes = static_cast<std::int64_t>(fs::file_size(kept.path));
    }
    Trim(limitBytes);
    return kept;
}

void ConversionCache::Trim(std::int64_t limitBytes) {
    const std::lock_guard lock(mutex_);
    Evict(limitBytes);
}

void ConversionCache::MakeRoom() {
    const std::lock_guard lock(mutex_);
    std::int64_t total = 0;
    Evictable(total);
    Evict(total / 2);
}

std::vector<ConversionCache::Kept> ConversionCache::Evictable(std::int64_t& total) {
    std::vector<Kept> files;
    total = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        if (!entry.is_regular_file(error)) continue;
        if (entry.path().extension() == ".part") {
            // Another run's conversion under way, or one a killed run left.
            const bool left = fs::file_time_type::clock::now() - entry.last_write_time(error) > kAbandoned;
            if (left && !leased_.contains(entry.path().filename().string())) fs::remove(entry.path(), error);
            continue;
        }
        const auto bytes = static_cast<std::int64_t>(entry.file_size(error));
        if (error) continue;
        total += bytes;
        if (!leased_.contains(entry.path().filename().string())) {
            files.push_back({entry.path(), entry.last_write_time(error), bytes});
        }
    }
    std::sort(files.begin(), files.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    return files;
}

void ConversionCache::Evict(std::int64_t limitBytes) {
    std::int64_t total = 0;
    std::error_code error;
    for (const auto& file : Evictable(total)) {
        if (total <= limitBytes) break;
        if (fs::remove(file.path, error)) total -= file.bytes;
    }
}

}  // namespace velbrook
