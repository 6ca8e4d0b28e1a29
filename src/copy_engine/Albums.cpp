/*
 * Cuts a scan's path list into runs of songs that share a folder, then sorts those runs into draw
 * pools by what the song pools hold. Of makes one pass and keeps just the index where each run
 * starts; PoolsOf walks a run's songs with First and End.
 */
#include "copy_engine/Albums.h"

#include <string_view>

namespace velbrook {

namespace {

std::string_view FolderOf(std::string_view path) {
    const auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

}  // namespace

Albums Albums::Of(const PathStore& found) {
    Albums albums;
    std::string_view previous;
    for (std::uint32_t index = 0; index < found.Count(); ++index) {
        // The test for index 0 matters when the first path has no folder: its empty name would
        // equal the empty start value.
        const std::string_view folder = FolderOf(found.At(index));
        // Paths are stored as the scan wrote them, so one folder has one spelling.
        if (index == 0 || folder != previous) albums.firsts_.push_back(index);
        previous = folder;
    }
    // This closing entry lets End read firsts_[album + 1] for the last album too.
    albums.firsts_.push_back(static_cast<std::uint32_t>(found.Count()));
    return albums;
}

Albums::Pools Albums::PoolsOf(const DrawPool& newNames, const DrawPool& staleNames, const DrawPool& allNames) const {
    Pools pools{DrawPool(Count()), DrawPool(Count()), DrawPool(Count())};
    for (std::uint32_t album = 0; album < Count(); ++album) {
        bool any = false;
        bool allNew = true;
        bool noneOnCard = true;
        for (std::uint32_t song = First(album); song < End(album); ++song) {
            if (!allNames.Contains(song)) continue;
            any = true;
            const bool isNew = newNames.Contains(song);
            allNew = allNew && isNew;
            // New and stale songs mixed make a stale album; a counted song in neither pool leaves
            // it in allAlbums alone.
            noneOnCard = noneOnCard && (isNew || staleNames.Contains(song));
        }
        if (!any) continue;
        pools.allAlbums.Insert(album);
        if (allNew) {
            pools.newAlbums.Insert(album);
        } else if (noneOnCard) {
            pools.staleAlbums.Insert(album);
        }
    }
    return pools;
}

}  // namespace velbrook
