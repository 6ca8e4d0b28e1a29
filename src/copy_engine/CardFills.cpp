/*
 * Remembers which fill put which song on a card, so that a refresh can pick the oldest of them.
 * The constructor loads the list for its key from the history, Oldest chooses from that list, and
 * Keep works out the next list, stores it and then takes it over.
 */
#include "copy_engine/CardFills.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace velbrook {

CardFills::CardFills(CopyHistory& history, std::string key) : history_(history), key_(std::move(key)) {
    if (!key_.empty()) placed_ = history_.Placed(key_);
}

std::unordered_set<std::string> CardFills::Oldest(const std::vector<std::string>& onCard, std::int32_t percent,
                                                  const std::unordered_set<std::string>& spared) const {
    std::unordered_map<std::string, std::int64_t> fillOf;
    for (const auto& song : placed_) fillOf.insert_or_assign(song.place, song.fill);
    std::vector<std::pair<std::int64_t, std::string>> ours;
    for (const auto& place : onCard) {
        if (const auto found = fillOf.find(place); found != fillOf.end()) ours.emplace_back(found->second, place);
    }
    // Stable: within one fill, the songs in the order the card lists them.
    std::stable_sort(ours.begin(), ours.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Adding 99 before the division rounds up: 25 percent of 10 known songs is (250 + 99) / 100 =
    // 3. The share is fixed before spared songs are passed over, so sparing one moves the choice
    // on to a newer song.
    const auto share = (static_cast<std::int64_t>(ours.size()) * std::clamp(percent, 0, 100) + 99) / 100;
    std::unordered_set<std::string> oldest;
    for (const auto& [fill, place] : ours) {
        if (static_cast<std::int64_t>(oldest.size()) == share) break;
        if (!spared.contains(place)) oldest.insert(place);
    }
    return oldest;
}

std::string CardFills::Keep(const std::vector<std::string>& placed, const std::vector<std::string>& gone) {
    if (key_.empty() || (placed.empty() && gone.empty())) return {};
    const std::unordered_set<std::string> goneSet(gone.begin(), gone.end());
    const std::unordered_set<std::string> placedSet(placed.begin(), placed.end());
    std::int64_t newest = 0;
    std::vector<PlacedSong> kept;
    for (auto& song : placed_) {
        // Songs about to be dropped count too: with fills 1 and 2 known, the new one is 3 even if
        // the songs of fill 2 are all gone.
        newest = std::max(newest, song.fill);
        // A name placed anew belongs to this fill now.
        if (!goneSet.contains(song.place) && !placedSet.contains(song.place)) kept.push_back(song);
    }
    for (const auto& place : placed) kept.push_back({newest + 1, place});
    try {
        history_.KeepPlaced(key_, kept);
    } catch (const std::exception& error) {
        return error.what();
    }
    // Taken over after the history has stored it; when storing throws, the former list stays in
    // use.
    placed_ = std::move(kept);
    return {};
}

}  // namespace velbrook
