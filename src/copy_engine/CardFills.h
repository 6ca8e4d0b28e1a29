#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/CopyHistory.h"

namespace velbrook {

// The card's memory of which of its songs fills put there, and in which
// fill: a refresh deletes only those, the oldest fill's first; the songs the
// user put there himself are never among them.
class CardFills {
public:
    // `key` names the card and folder in the history; empty keeps no memory.
    CardFills(CopyHistory& history, std::string key);

    // Of the songs on the card (paths below the destination), the `percent`
    // share of those fills put there, rounded up, oldest fill first; none of `spared`.
    std::unordered_set<std::string> Oldest(const std::vector<std::string>& onCard, std::int32_t percent,
                                           const std::unordered_set<std::string>& spared) const;
    // Keeps what this run did: `placed` as the newest fill, `gone` no more on the card.
    // Why it could not be kept, or empty.
    std::string Keep(const std::vector<std::string>& placed, const std::vector<std::string>& gone);

private:
    CopyHistory& history_;
    std::string key_;
    std::vector<PlacedSong> placed_;
};

}  // namespace velbrook
