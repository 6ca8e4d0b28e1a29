#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/PathStore.h"
#include "copy_engine/ArtistBalance.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/CardTargets.h"
#include "copy_engine/CardWrites.h"
#include "copy_engine/ConversionRoute.h"
#include "copy_engine/DrawPool.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/Exclusions.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/SongFates.h"

namespace velbrook {

// What a fill's draw works with once the card is held and surveyed.
struct DrawParts {
    EngineContext& context;
    RandomDraw& random;
    const PathStore& found;
    const Exclusions& exclusions;
    CardTargets& targets;
    Capacity& capacity;
    CardWrites& writes;
    ConversionRoute& route;
    SongFates& fates;
    const RunOutcome& outcome;
    // With artists in balance: the artists of the scan (of its albums, with whole albums).
    const ArtistBalance* balance = nullptr;
};

// The steps every draw of a fill shares, song by song or album by album:
// picking at random, letting a drawn song go to the card or telling why
// not, and ending its turn when the card is full.
class DrawSteps {
public:
    enum class Turn { Continue, Full, Stopped };

    explicit DrawSteps(DrawParts parts) : parts_(parts) {}

    const DrawParts& Parts() const { return parts_; }
    bool Stopped() const { return parts_.context.stop.raised; }
    // The artists with an entry in `pool`, with artists in balance.
    std::optional<DrawPool> ArtistsIn(const DrawPool& pool) const;
    // Draws one entry (a song, or an album) and takes it out of the pools.
    // `artists`: the pool's artists, with artists in balance.
    std::uint32_t Pick(DrawPool& pool, DrawPool* alsoIn, DrawPool* artists);
    // Whether a drawn song may go to the card, and by which route; its fate
    // is told when it may not.
    std::optional<ConversionRoute::Route> Admit(const std::string& path);
    // The end of a song's or an album's turn: the card may be full now.
    Turn AfterTake();
    // The end of a draw that left the pool: stopped, or the card is full.
    static std::optional<RunOutcome::End> EndOf(Turn turn);

private:
    DrawParts parts_;
};

}  // namespace velbrook
