#include "copy_engine/DrawSteps.h"

namespace velbrook {

std::optional<DrawPool> DrawSteps::ArtistsIn(const DrawPool& pool) const {
    if (!parts_.balance) return std::nullopt;
    return parts_.balance->ArtistsIn(pool);
}

std::uint32_t DrawSteps::Pick(DrawPool& pool, DrawPool* alsoIn, DrawPool* artists) {
    std::uint32_t drawn = 0;
    if (artists) {
        drawn = parts_.balance->Draw(pool, *artists, parts_.random);
    } else {
        parts_.random.Randomize();
        drawn = pool.IndexAtWeight(RandomDraw::Position(pool.Weight(), parts_.random.Rnd()));
    }
    // The pools share the index, so the other pool drops it without a search.
    pool.Remove(drawn);
    if (alsoIn) alsoIn->Remove(drawn);
    return drawn;
}

std::optional<ConversionRoute::Route> DrawSteps::Admit(const std::string& path) {
    auto& fates = parts_.fates;
    if (parts_.exclusions.Excludes(path)) {
        fates.Excluded(path);
    } else if (parts_.targets.RefusesName(path)) {
        // Tested here, before a byte is written: some drivers alter such a name rather than refuse it.
        fates.NameRefused(path);
    } else if (parts_.targets.TooDeep(path)) {
        fates.Failed(path, "its folder on the card would lie deeper than the player reads");
    } else if (parts_.targets.NameElsewhereOnCard(path)) {
        fates.Namesake(path);
    } else if (const auto route = parts_.route.Of(path); route.route == ConversionRoute::Route::Refuse) {
        fates.Failed(path, route.reason);
    } else {
        return route.route;
    }
    return std::nullopt;
}

DrawSteps::Turn DrawSteps::AfterTake() {
    if (!parts_.outcome.folderFull.empty()) return Turn::Full;
    if (parts_.capacity.UsableFreeSpaceMB() == 0) {
        // A card that is gone has no free space either; that is no full card.
        parts_.writes.Verify();
        return Stopped() ? Turn::Stopped : Turn::Full;
    }
    parts_.context.view.Drawing();
    return Turn::Continue;
}

std::optional<RunOutcome::End> DrawSteps::EndOf(Turn turn) {
    switch (turn) {
        case Turn::Stopped: return RunOutcome::End::Stopped;
        case Turn::Full: return RunOutcome::End::Completed;
        case Turn::Continue: break;
    }
    return std::nullopt;
}

}  // namespace velbrook
