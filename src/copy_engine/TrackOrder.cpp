/*
 * Gives the songs of an album in track order. Each path index gets a sort key built from its tags
 * or, failing a track tag, from its file name; the keys are sorted and their indices returned. The
 * store itself is not changed.
 */
#include "copy_engine/TrackOrder.h"

#include <algorithm>
#include <tuple>

#include "common/LetterCase.h"
#include "common/PathText.h"

namespace velbrook {

namespace {

struct SortKey {
    bool unnumbered = true;
    int disc = 0;
    std::int64_t track = 0;
    std::string name;  // letter case folded
    std::uint32_t index = 0;

    // false sorts before true, so numbered songs come first. The index comes last and settles
    // equal names, since the sort is not stable.
    auto Tied() const { return std::tie(unnumbered, disc, track, name, index); }
};

// "07 Song.mp3" → 7; at most nine digits count.
std::int64_t LeadingNumber(const std::string& name, bool& found) {
    std::int64_t number = 0;
    std::size_t digits = 0;
    // Nine digits bound the value at 999999999; "1234567890 Song.mp3" counts as 123456789.
    while (digits < name.size() && digits < 9 && name[digits] >= '0' && name[digits] <= '9') {
        number = number * 10 + (name[digits] - '0');
        ++digits;
    }
    found = digits > 0;
    return number;
}

}  // namespace

std::vector<std::uint32_t> InTrackOrder(const std::vector<std::uint32_t>& songs, const PathStore& found,
                                        const std::function<TrackTag(const std::string&)>& tagOf) {
    std::vector<SortKey> keys;
    keys.reserve(songs.size());
    for (const std::uint32_t index : songs) {
        const std::string path(found.At(index));
        SortKey key;
        key.name = FoldCase(GetFileName(path));
        key.index = index;
        // A disc tag without a track tag is not used. A number from the name leaves the disc at 0,
        // so such a song comes before those tagged disc 1. "00 Intro.mp3" counts as numbered, with
        // track 0.
        if (const TrackTag tag = tagOf(path); tag.track > 0) {
            key.unnumbered = false;
            key.disc = tag.disc;
            key.track = tag.track;
        } else {
            bool numbered = false;
            key.track = LeadingNumber(GetFileName(path), numbered);
            key.unnumbered = !numbered;
        }
        keys.push_back(std::move(key));
    }
    std::ranges::sort(keys, [](const SortKey& a, const SortKey& b) { return a.Tied() < b.Tied(); });
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const auto& key : keys) order.push_back(key.index);
    return order;
}

}  // namespace velbrook
