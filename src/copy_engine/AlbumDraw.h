#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "copy_engine/Albums.h"
#include "copy_engine/DrawSteps.h"

namespace velbrook {

// A fill's draw album by album: a drawn album's songs are copied in track
// order when they fit on the card together, else none of them.
class AlbumDraw {
public:
    AlbumDraw(DrawSteps& steps, const Albums& albums) : steps_(steps), albums_(albums) {}

    // The album pools in their order, albums whose songs the card lacks first;
    // `songs`: the song pools (paths equal to another's apart from letter case are in none).
    std::optional<RunOutcome::End> DrawAll(const DrawPool& newNames, const DrawPool& staleNames,
                                           const DrawPool& allNames);

private:
    using Turn = DrawSteps::Turn;

    // One song of a drawn album on its way to the card.
    struct Song {
        std::uint32_t index = 0;
        std::string path;
        bool converted = false;
        // An MP3 leveled on the way (till its leveling leaves it as it is).
        bool leveled = false;
        std::string readFrom;  // the song, or its conversion or leveled copy
        std::string target;
        std::int64_t bytes = 0;
        std::shared_ptr<const void> lease;
    };

    // `drawable`: the songs in the song pools.
    std::optional<RunOutcome::End> DrawEvery(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn,
                                             const DrawPool& drawable);
    Turn Take(std::uint32_t album, CopyPhase phase, const DrawPool& drawable);
    // The album's songs that may go to the card; their conversions start side by side.
    std::vector<Song> Admitted(std::uint32_t album, const DrawPool& drawable);
    // The songs whose copies would fit one by one, their conversions waited for;
    // `noRoom` when one would not. Nullopt when the run was stopped.
    std::optional<std::vector<Song>> Fitting(std::vector<Song> songs, CopyPhase phase, bool& noRoom);
    // The songs in track order, tags read through the converter where there is one.
    void SortByTrack(std::vector<Song>& songs);
    Turn CopyInOrder(std::vector<Song>& songs, CopyPhase phase);

    DrawSteps& steps_;
    const Albums& albums_;
};

}  // namespace velbrook
