#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "copy_engine/DrawSteps.h"

namespace velbrook {

// A fill's draw song by song: each drawn song is copied or converted when it
// fits, the songs drawn ahead converting while one goes to the card.
class SongDraw {
public:
    explicit SongDraw(DrawSteps& steps) : steps_(steps) {}

    // Draws until the pool is empty; the run's end when it ended on the way.
    std::optional<RunOutcome::End> DrawEvery(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn);
    // Takes these songs first, in their order, out of the pools; a song new
    // to the card is one that a pool of `newPools` holds.
    std::optional<RunOutcome::End> TakeInOrder(const std::vector<std::uint32_t>& songs,
                                               std::initializer_list<DrawPool*> newPools, DrawPool& allNames);

private:
    using Turn = DrawSteps::Turn;

    // Draws one song; with conversion, workers start on it.
    std::uint32_t Draw(DrawPool& pool, DrawPool* alsoIn, DrawPool* artists);
    // With conversion or tags made ahead, workers start on the song.
    void Prepare(std::uint32_t song);
    // What becomes of a drawn song.
    Turn Take(std::uint32_t drawn, CopyPhase phase);
    void CopyAsItIs(const std::string& path, CopyPhase phase);
    // A song converted or leveled on the way.
    Turn CopyConverted(const std::string& path, CopyPhase phase, ConversionRoute::Route route);

    DrawSteps& steps_;
};

}  // namespace velbrook
