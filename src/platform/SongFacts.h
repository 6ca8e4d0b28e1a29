#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/PathStore.h"

namespace velbrook {

// What a song's tags tell of it, for rules and ratings: empty fields, year 0,
// length 0, no rating and no plays where the tags say nothing (or cannot be read).
struct SongFacts {
    static constexpr std::int32_t kUnrated = -1;

    std::string title{};
    std::string artist{};
    std::string albumArtist{};
    std::string album{};
    std::string genre{};
    std::int32_t year = 0;
    std::int32_t seconds = 0;
    // Stars from 0 to 5, or kUnrated.
    std::int32_t rating = kUnrated;
    std::int64_t plays = 0;

    bool operator==(const SongFacts&) const = default;
};

// The tags of a library's songs, read once and kept on the computer by each
// song's path, size and modification time, so that a later run reads only
// the songs that changed.
class SongCatalog {
public:
    virtual ~SongCatalog() = default;
    // Told now and then how many songs' tags are known so far.
    using Progress = std::function<void(std::size_t known)>;
    // The facts of each song (path texts), in their order. `stopped` is asked
    // between songs: once it is true, the songs not read yet are left empty.
    virtual std::vector<SongFacts> FactsOf(const PathStore& songs, const std::function<bool()>& stopped,
                                           const Progress& progress) = 0;
};

}  // namespace velbrook
