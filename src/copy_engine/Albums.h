#pragma once

#include <cstdint>
#include <vector>

#include "common/PathStore.h"
#include "copy_engine/DrawPool.h"

namespace velbrook {

// Whole albums: an album is a folder that directly holds songs. The scan
// lists a folder's own songs one after another, so an album is a range of
// path indices, and the albums of one artist are neighbours too.
class Albums {
public:
    static Albums Of(const PathStore& found);

    std::uint32_t Count() const { return static_cast<std::uint32_t>(firsts_.size() - 1); }
    std::uint32_t First(std::uint32_t album) const { return firsts_[album]; }
    // One past the album's last path index.
    std::uint32_t End(std::uint32_t album) const { return firsts_[album + 1]; }

    // The album pools of the song pools, in the draw's order: albums whose
    // songs are all new to the card; those new to it that it had in an
    // earlier fill; and every album. Songs in no pool (a path equal to
    // another's apart from letter case) do not count.
    struct Pools {
        DrawPool newAlbums;
        DrawPool staleAlbums;
        DrawPool allAlbums;
    };
    Pools PoolsOf(const DrawPool& newNames, const DrawPool& staleNames, const DrawPool& allNames) const;

private:
    std::vector<std::uint32_t> firsts_;  // and the number of paths at the end
};

}  // namespace velbrook
