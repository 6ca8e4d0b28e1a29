/*
 * Judges each song once, in the constructor, and afterwards only answers from the stored verdicts
 * and, when ratings are weighed, a shared table of weights.
 */
#include "copy_engine/SongChoice.h"

namespace velbrook {

std::uint8_t RatingWeight(std::int32_t rating) {
    static constexpr std::uint8_t kByStars[] = {0, 1, 2, 3, 5, 8};
    if (rating < 0 || rating > 5) return 1;
    return kByStars[rating];
}

const char* RatingWeightsText() {
    return "unrated 1, 0\u2605 0, 1\u2605 1, 2\u2605 2, 3\u2605 3, 4\u2605 5, 5\u2605 8";
}

SongChoice::SongChoice(const std::optional<SongQuery>& rule, bool weighRatings, const std::vector<SongFacts>& facts)
    : verdicts_(facts.size(), Verdict::Drawn) {
    std::vector<std::uint8_t> weights(weighRatings ? facts.size() : 0);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        // The rule is tested first, so a song outside it keeps weight 0 and is never reported as
        // NoChance, even with 0 stars.
        if (rule && !rule->Matches(facts[i])) {
            verdicts_[i] = Verdict::OutsideRule;
        } else if (weighRatings && (weights[i] = RatingWeight(facts[i].rating)) == 0) {
            verdicts_[i] = Verdict::NoChance;
        }
    }
    if (weighRatings) weights_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(weights));
}

}  // namespace velbrook
