/*
 * Takes songs out of the pools, picked by DrawSteps or in a given order, and sends those that fit
 * to the writer. DrawEvery holds a queue of drawn songs, so that Prepare can ask for conversions
 * and tags before Take needs them; TakeInOrder prepares each song just before taking it. Take
 * leads to CopyAsItIs or CopyConverted, and its Turn tells the loop whether the run ends there.
 * Both loops return nullopt when their songs run out.
 */
#include "copy_engine/SongDraw.h"

#include <deque>

namespace velbrook {

std::optional<RunOutcome::End> SongDraw::DrawEvery(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn) {
    const DrawParts& parts = steps_.Parts();
    std::deque<std::uint32_t> ahead;
    std::optional<DrawPool> artists = steps_.ArtistsIn(pool);
    // The queue counts as well: the pool may be empty while songs drawn ahead still wait for their
    // turn.
    while (pool.Count() > 0 || !ahead.empty()) {
        if (steps_.Stopped()) return RunOutcome::End::Stopped;
        parts.writes.Verify();
        // Conversions cost far more than tags: while songs are converted, no more are drawn ahead.
        const std::size_t drawnAhead = parts.route.Converting() ? parts.route.DrawnAhead() : parts.writes.DrawnAhead();
        // At least one song is drawn even if drawnAhead is 0, since front() below needs an entry.
        // With drawnAhead 3 and one song waiting, two more are drawn.
        while ((ahead.empty() || ahead.size() < drawnAhead) && pool.Count() > 0) {
            ahead.push_back(Draw(pool, alsoIn, artists ? &*artists : nullptr));
        }
        const std::uint32_t drawn = ahead.front();
        ahead.pop_front();
        if (const auto end = DrawSteps::EndOf(Take(drawn, phase))) return end;
        parts.context.view.Yield();
    }
    return std::nullopt;
}

std::optional<RunOutcome::End> SongDraw::TakeInOrder(const std::vector<std::uint32_t>& songs,
                                                     std::initializer_list<DrawPool*> newPools, DrawPool& allNames) {
    for (const std::uint32_t song : songs) {
        if (steps_.Stopped()) return RunOutcome::End::Stopped;
        steps_.Parts().writes.Verify();
        CopyPhase phase = CopyPhase::Any;
        // No early exit once a pool holds the song: it must leave every pool, or a later draw
        // could pick it again.
        for (DrawPool* pool : newPools) {
            if (pool->Contains(song)) phase = CopyPhase::NewToTheCard;
            pool->Remove(song);
        }
        allNames.Remove(song);
        Prepare(song);
        if (const auto end = DrawSteps::EndOf(Take(song, phase))) return end;
        steps_.Parts().context.view.Yield();
    }
    return std::nullopt;
}

std::uint32_t SongDraw::Draw(DrawPool& pool, DrawPool* alsoIn, DrawPool* artists) {
    const std::uint32_t drawn = steps_.Pick(pool, alsoIn, artists);
    Prepare(drawn);
    return drawn;
}

void SongDraw::Prepare(std::uint32_t song) {
    const DrawParts& parts = steps_.Parts();
    // A plain fill prepares nothing ahead, and looks at no drawn song twice.
    if (!parts.route.Converting() && !parts.writes.TagsMadeAhead()) return;
    const std::string path(parts.found.At(song));
    // An excluded song, or one whose name the card refuses, costs no conversion or tag work.
    if (!parts.exclusions.Excludes(path) && !parts.targets.RefusesName(path)) {
        if (parts.route.Converting()) parts.route.AskIfConverted(path);
        parts.writes.AskTag(path);
    }
}

SongDraw::Turn SongDraw::Take(std::uint32_t drawn, CopyPhase phase) {
    const DrawParts& parts = steps_.Parts();
    auto& view = parts.context.view;
    const std::string path(parts.found.At(drawn));
    // Tested before Admit, so the song that meets a full card ends the turn without a fate of its
    // own.
    if (parts.targets.AllFoldersFull() || parts.targets.RoomForSongs() == 0) return Turn::Full;
    if (const auto route = steps_.Admit(path)) {
        if (*route == ConversionRoute::Route::Copy) {
            CopyAsItIs(path, phase);
        } else if (CopyConverted(path, phase, *route) == Turn::Stopped) {
            return Turn::Stopped;
        }
    }
    view.RepaintStatus();
    view.Yield();
    return steps_.AfterTake();
}

void SongDraw::CopyAsItIs(const std::string& path, CopyPhase phase) {
    const DrawParts& parts = steps_.Parts();
    const std::string target = parts.targets.TargetOf(path);
    const CopyCheck check = parts.capacity.CheckCopy(path, target);
    if (check.verdict == CopyCheck::Verdict::Fits) {
        parts.writes.Copy(path, target, check.bytes, phase, path);
    } else {
        parts.fates.Refused(path, check, parts.writes.GaveName(target));
    }
}

SongDraw::Turn SongDraw::CopyConverted(const std::string& path, CopyPhase phase, ConversionRoute::Route route) {
    const DrawParts& parts = steps_.Parts();
    parts.context.view.SongStarted(phase, path);
    parts.context.view.RepaintStatus();
    auto song = parts.route.Wait(path);
    // Without a result the draw ends only if the run was stopped; otherwise just this song is
    // passed over.
    if (!song) return steps_.Stopped() ? Turn::Stopped : Turn::Continue;
    // Leveling left the song as it was.
    if (song->path == path) {
        CopyAsItIs(path, phase);
        return Turn::Continue;
    }
    const bool leveled = route == ConversionRoute::Route::Level;
    const std::string target = parts.targets.TargetOf(path, !leveled);
    // Room is checked for the file that will be written, not for the source, whose size may
    // differ. A refusal is still reported under the source's path.
    const CopyCheck check = parts.capacity.CheckCopy(song->path, target);
    if (check.verdict != CopyCheck::Verdict::Fits) {
        parts.fates.Refused(path, check, parts.writes.GaveName(target));
        return Turn::Continue;
    }
    // The lease goes to the writer before the copy is asked for, as `song` ends with this method.
    parts.writes.KeepConversion(song->path, path, std::move(song->lease), leveled);
    parts.writes.Copy(path, target, check.bytes, phase, song->path);
    return Turn::Continue;
}

}  // namespace velbrook
