#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "copy_engine/SongQuery.h"
#include "platform/SongFacts.h"

namespace velbrook {

// A song's weight in a draw by ratings: unrated 1, then 0 to 5 stars 0, 1, 2, 3, 5, 8.
std::uint8_t RatingWeight(std::int32_t rating);
// The weights as the user reads them.
const char* RatingWeightsText();

// Which of the scan's songs the draw may take, and how often: the rule on
// their tags, and with ratings weighed, their ratings' weights. Made from
// the songs' facts, which it does not keep.
class SongChoice {
public:
    enum class Verdict : std::uint8_t { Drawn, OutsideRule, NoChance };

    SongChoice(const std::optional<SongQuery>& rule, bool weighRatings, const std::vector<SongFacts>& facts);

    Verdict Of(std::uint32_t index) const { return verdicts_[index]; }
    // Each song's weight in the draw, by its index in the scan; null without weights.
    std::shared_ptr<const std::vector<std::uint8_t>> Weights() const { return weights_; }

private:
    std::vector<Verdict> verdicts_;
    std::shared_ptr<const std::vector<std::uint8_t>> weights_;
};

}  // namespace velbrook
