#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace velbrook {

// A song a fill put on the card: the fill's number (later fills higher) and
// its path below the destination folder.
struct PlacedSong {
    std::int64_t fill = 0;
    std::string place;

    bool operator==(const PlacedSong&) const = default;
};

// What was copied to each card and folder, kept on the computer across runs
// so that the next fill brings songs the card has not had.
class CopyHistory {
public:
    virtual ~CopyHistory() = default;
    // The source paths copied under `key`; empty when none are known.
    virtual std::unordered_set<std::string> Copied(const std::string& key) = 0;
    // Replaces what is kept under `key`. Throws std::runtime_error on failure.
    virtual void Keep(const std::string& key, const std::unordered_set<std::string>& copied) = 0;
    virtual void Forget(const std::string& key) = 0;
    // The songs on the card that fills put there, as far as they were kept;
    // a history that keeps none has none.
    virtual std::vector<PlacedSong> Placed(const std::string& /*key*/) { return {}; }
    // Replaces the songs kept as placed under `key`. Throws std::runtime_error on failure.
    virtual void KeepPlaced(const std::string& /*key*/, const std::vector<PlacedSong>& /*placed*/) {}
};

}  // namespace velbrook
