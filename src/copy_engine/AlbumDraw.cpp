/*
 * Treats an album as a unit: its songs are admitted, converted and checked first, and copying
 * begins only when all that passed fit together. DrawAll runs DrawEvery over the album pools, and
 * DrawEvery hands each picked album to Take, which leads it through Admitted, Fitting, SortByTrack
 * and CopyInOrder. They all reach the run's shared parts through steps_. A Turn tells DrawEvery
 * how an album went; an empty End means the pool ran out and the next one may follow.
 */
#include "copy_engine/AlbumDraw.h"

#include <algorithm>
#include <unordered_set>

#include "common/LetterCase.h"
#include "copy_engine/TrackOrder.h"

namespace velbrook {

std::optional<RunOutcome::End> AlbumDraw::DrawAll(const DrawPool& newNames, const DrawPool& staleNames,
                                                  const DrawPool& allNames) {
    Albums::Pools pools = albums_.PoolsOf(newNames, staleNames, allNames);
    // Albums whose songs the card lacks go first, as songs do.
    for (DrawPool* pool : {&pools.newAlbums, &pools.staleAlbums}) {
        // The full set of names is passed as drawable here too, so an album picked for its new
        // songs can bring its other songs along.
        if (const auto end = DrawEvery(*pool, CopyPhase::NewToTheCard, &pools.allAlbums, allNames)) return end;
    }
    steps_.Parts().capacity.ShowFreeSpace();
    return DrawEvery(pools.allAlbums, CopyPhase::Any, nullptr, allNames);
}

std::optional<RunOutcome::End> AlbumDraw::DrawEvery(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn,
                                                    const DrawPool& drawable) {
    std::optional<DrawPool> artists = steps_.ArtistsIn(pool);
    while (pool.Count() > 0) {
        if (steps_.Stopped()) return RunOutcome::End::Stopped;
        steps_.Parts().writes.Verify();
        // Nothing else in this loop touches the pool, so its coming to an end rests on Pick.
        const std::uint32_t album = steps_.Pick(pool, alsoIn, artists ? &*artists : nullptr);
        if (const auto end = DrawSteps::EndOf(Take(album, phase, drawable))) return end;
        steps_.Parts().context.view.Yield();
    }
    return std::nullopt;
}

AlbumDraw::Turn AlbumDraw::Take(std::uint32_t album, CopyPhase phase, const DrawPool& drawable) {
    // Zero ends the draw and a negative number sets no limit here. A positive one is the most
    // songs an album may bring: with room for 8, an album of 10 is passed over.
    const std::int64_t roomForSongs = steps_.Parts().targets.RoomForSongs();
    if (roomForSongs == 0) return Turn::Full;
    // Fitting only ever raises this flag, so it must start out false.
    bool noRoom = false;
    auto fitting = Fitting(Admitted(album, drawable), phase, noRoom);
    if (!fitting) return Turn::Stopped;
    // The player reads no more songs than that: the album fits whole or not at all.
    if (roomForSongs > 0 && static_cast<std::int64_t>(fitting->size()) > roomForSongs) noRoom = true;
    std::vector<std::int64_t> lengths;
    for (const auto& song : *fitting) lengths.push_back(song.bytes);
    // One song without room is enough to give up the album. Songs that Fitting dropped have left
    // the list, so only the remaining ones are reported here.
    if (noRoom || !steps_.Parts().capacity.FitsWhole(lengths)) {
        // The next drawn album may be smaller.
        for (const auto& song : *fitting) steps_.Parts().fates.NoRoomForAlbum(song.path);
        return steps_.AfterTake();
    }
    SortByTrack(*fitting);
    return CopyInOrder(*fitting, phase);
}

std::vector<AlbumDraw::Song> AlbumDraw::Admitted(std::uint32_t album, const DrawPool& drawable) {
    const DrawParts& parts = steps_.Parts();
    std::vector<Song> songs;
    // An album's songs lie next to each other in the index range from First up to, but not
    // including, End.
    for (std::uint32_t index = albums_.First(album); index < albums_.End(album); ++index) {
        if (!drawable.Contains(index)) continue;
        std::string path(parts.found.At(index));
        const auto route = steps_.Admit(path);
        if (!route) continue;
        const bool convert = *route == ConversionRoute::Route::Convert;
        const bool level = *route == ConversionRoute::Route::Level;
        // The album's songs are converted side by side while the first is waited for.
        if (convert || level) parts.route.Ask(path);
        auto& song = songs.emplace_back();
        song.index = index;
        // Moved only after Ask has used the path.
        song.path = std::move(path);
        song.converted = convert;
        song.leveled = level;
    }
    return songs;
}

// Gives nothing only when the run was stopped and a conversion came back empty. A conversion that
// fails otherwise costs the album just that song.
std::optional<std::vector<AlbumDraw::Song>> AlbumDraw::Fitting(std::vector<Song> songs, CopyPhase phase, bool& noRoom) {
    const DrawParts& parts = steps_.Parts();
    std::vector<Song> fitting;
    std::unordered_set<std::string> targets;
    for (auto& song : songs) {
        song.readFrom = song.path;
        if (song.converted || song.leveled) {
            parts.context.view.SongStarted(phase, song.path);
            parts.context.view.RepaintStatus();
            auto converted = parts.route.Wait(song.path);
            if (!converted) {
                if (steps_.Stopped()) return std::nullopt;
                continue;
            }
            song.readFrom = converted->path;
            // The lease travels with the song until CopyInOrder hands it to KeepConversion. When
            // the album is passed over, it goes with the song list.
            song.lease = std::move(converted->lease);
            // When the path to read is still the original, there is no leveled copy, so the mark
            // is taken back.
            song.leveled = song.leveled && song.readFrom != song.path;
        }
        song.target = parts.targets.TargetOf(song.path, song.converted);
        // The check looks at the file that will be read, because a converted one may differ in
        // size from the original.
        const CopyCheck check = parts.capacity.CheckCopy(song.readFrom, song.target);
        if (check.verdict == CopyCheck::Verdict::NoRoom) {
            // The song stays in the list so that Take can report it with the rest of the album.
            noRoom = true;
        } else if (check.verdict != CopyCheck::Verdict::Fits) {
            parts.fates.Refused(song.path, check, parts.writes.GaveName(song.target));
            // Leaves before the target is recorded, so a refused song does not block a later one
            // of the same name.
            continue;
        } else if (!targets.insert(FoldCase(song.target)).second) {
            // Two songs of the album whose names the card cannot tell apart.
            parts.fates.CardNameTaken(song.path);
            continue;
        }
        song.bytes = check.bytes;
        fitting.push_back(std::move(song));
    }
    return fitting;
}

void AlbumDraw::SortByTrack(std::vector<Song>& songs) {
    // Tags are read only for an album that is copied.
    std::vector<std::uint32_t> indices;
    for (const auto& song : songs) indices.push_back(song.index);
    const auto tagOf = [this](const std::string& path) { return steps_.Parts().route.TrackOf(path); };
    const std::vector<std::uint32_t> order = InTrackOrder(indices, steps_.Parts().found, tagOf);
    // Sorts by each song's place in the order: with 7, 5, 6, song 5 has place 1. The iterators
    // that find returns point into one vector, so they compare by place.
    std::ranges::sort(songs, {}, [&](const Song& song) { return std::ranges::find(order, song.index); });
}

AlbumDraw::Turn AlbumDraw::CopyInOrder(std::vector<Song>& songs, CopyPhase phase) {
    const DrawParts& parts = steps_.Parts();
    // Each song's tag is made while the songs before it are copied.
    for (const auto& song : songs) {
        if (!song.converted) parts.writes.AskTag(song.path);
    }
    for (auto& song : songs) {
        // A stop takes effect between two songs, and nothing here takes back those already copied.
        if (steps_.Stopped()) return Turn::Stopped;
        if (song.readFrom != song.path) {
            parts.context.view.SongStarted(phase, song.path);
            // Comes before Copy, which is then given the same converted file to read.
            parts.writes.KeepConversion(song.readFrom, song.path, std::move(song.lease), song.leveled);
        }
        parts.writes.Copy(song.path, song.target, song.bytes, phase, song.readFrom);
        // A full folder ends the album early, with its remaining songs not tried. The turn is
        // still decided by AfterTake below.
        if (!parts.outcome.folderFull.empty()) break;
    }
    parts.context.view.RepaintStatus();
    parts.context.view.Yield();
    return steps_.AfterTake();
}

}  // namespace velbrook
