#pragma once

#include <cstdint>
#include <optional>

#include "copy_engine/DrawSteps.h"

namespace velbrook {

// A fill's draw song by song: each drawn song is copied or converted when it
// fits, the songs drawn ahead converting while one goes to the card.
class SongDraw {
public:
    explicit SongDraw(DrawSteps& steps) : steps_(steps) {}

    // Draws until the pool is empty; the run's end when it ended on the way.
    std::optional<RunOutcome::End> DrawEvery(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn);

private:
    using Turn = DrawSteps::Turn;

    // Draws one song; with conversion, workers start on it.
    std::uint32_t Draw(DrawPool& pool, DrawPool* alsoIn, DrawPool* artists);
    // What becomes of a drawn song.
    Turn Take(std::uint32_t drawn, CopyPhase phase);
    void CopyAsItIs(const std::string& path, CopyPhase phase);
    // A song converted or leveled on the way.
    Turn CopyConverted(const std::string& path, CopyPhase phase, ConversionRoute::Route route);

    DrawSteps& steps_;
};

}  // namespace velbrook
