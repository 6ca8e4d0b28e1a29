#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/PathStore.h"
#include "copy_engine/Albums.h"
#include "copy_engine/DrawPool.h"
#include "copy_engine/RandomDraw.h"

namespace velbrook {

// Artists in balance: every artist has the same chance in a draw, whatever
// the number of their songs. An artist is the first folder below the source;
// a song directly in the source is an artist of its own. The scan lists an
// artist's songs one after another, so an artist is a range of path indices.
class ArtistBalance {
public:
    // `firsts`: each artist's first path index, ascending from 0; `songs`: the number of paths.
    ArtistBalance(std::vector<std::uint32_t> firsts, std::uint32_t songs);
    // The artists of a scan of `source` (a path text).
    static ArtistBalance Of(const PathStore& found, const std::string& source);
    // The same over albums: an artist is a range of album numbers.
    static ArtistBalance OfAlbums(const Albums& albums, const PathStore& found, const std::string& source);

    std::uint32_t Artists() const { return static_cast<std::uint32_t>(firsts_.size() - 1); }
    // The artists with a song in `pool`, as a pool of artist numbers.
    DrawPool ArtistsIn(const DrawPool& pool) const;
    // A song of `pool`: one of `artists` (each alike), then one of that
    // artist's songs in the pool (each alike). Artists left without a song in
    // the pool are taken out of `artists` on the way. The pool is not empty.
    std::uint32_t Draw(const DrawPool& pool, DrawPool& artists, RandomDraw& random) const;

private:
    std::int64_t SongsIn(const DrawPool& pool, std::uint32_t artist) const;

    std::vector<std::uint32_t> firsts_;  // and the number of paths at the end
};

}  // namespace velbrook
