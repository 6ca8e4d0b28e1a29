#include "copy_engine/FillRun.h"

#include <algorithm>
#include <thread>
#include <unordered_set>
#include <utility>

#include "common/LetterCase.h"
#include "common/PathText.h"
#include "copy_engine/CopyComparer.h"
#include "copy_engine/HistoryKey.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/Playlist.h"
#include "copy_engine/RunFailure.h"
#include "copy_engine/TrackOrder.h"
#include "platform/DestinationTexts.h"
#include "platform/common/PendingFile.h"

namespace velbrook {

namespace {

constexpr const char* kSourceUnreadable = "The source folder cannot be read.";
constexpr const char* kNoMusic = "The source folder holds no music files.";
constexpr const char* kInsideSource =
    "The destination folder is the source folder or lies inside it, so deleting its music files would delete "
    "songs of the source. Choose another destination folder, or only detect the music files there.";
constexpr const char* kSourceInNumberedFolder =
    "The source folder lies inside a numbered folder of the destination, whose songs a run deletes or counts. "
    "Choose another source folder.";
constexpr const char* kCopyFailed = "The copy failed.";
constexpr const char* kDestinationFailed = "Copying stopped because the destination disk failed.";
constexpr const char* kNotWritten = "The copied files could not be written to the destination disk.";
constexpr const char* kAllExcluded = "Every music file of the source is excluded by the patterns.";
constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr const char* kFoldersExclude =
    "Songs in numbered folders and the source's folders kept on the card exclude each other. Turn one of them off "
    "in Tool > Options.";
constexpr const char* kNoConverter = "This build of Velbrook converts no songs. Turn converting to MP3 off.";
constexpr const char* kNoProbe = "this build of Velbrook cannot tell AAC from Apple Lossless";
constexpr const char* kComputerDiskFull =
    "Converting stopped because the computer's disk is full, and the converted songs kept there free no room.";
constexpr const char* kNothingFits =
    "No song of the source would fit on the card, even once the card's songs are deleted, so none is deleted.";
constexpr const char* kNoRoomForAlbum = "no room left on the card for its whole album";

// One song of a drawn album on its way to the card.
struct AlbumCopy {
    std::uint32_t index = 0;
    std::string path;
    bool converted = false;
    std::string readFrom;  // the song, or its conversion
    std::string target;
    std::int64_t bytes = 0;
    std::shared_ptr<const void> lease;
};

}  // namespace

FillRun::FillRun(RunRequest request, FillServices services)
    : context_{services.view, services.stop, services.api, services.fso},
      random_(services.random),
      history_(services.history),
      converter_(services.converter),
      scan_(context_),
      run_(std::move(request)) {}

FillRun::Pools FillRun::FillPools(const PathStore& found, const KeyedList& destinationNames, const CardTargets& targets,
                                  std::vector<std::string>& sameNames) {
    Pools pools{DrawPool(found.Count()), DrawPool(found.Count()), DrawPool(found.Count())};
    // Paths equal apart from letter case share a key: the first one found is kept.
    const auto hash = [&](std::uint32_t index) { return HashIgnoringCase(found.At(index)); };
    const auto equal = [&](std::uint32_t a, std::uint32_t b) { return EqualsIgnoringCase(found.At(a), found.At(b)); };
    std::unordered_set<std::uint32_t, decltype(hash), decltype(equal)> keys(found.Count(), hash, equal);
    for (std::uint32_t index = 0; index < found.Count(); ++index) {
        if (!keys.insert(index).second) {
            sameNames.emplace_back(found.At(index));
            continue;
        }
        pools.allNames.Insert(index);
        // A song is new to the card by the name it would take there.
        const std::string name = targets.PlaceOf(std::string(found.At(index)));
        if (!destinationNames.HasKey(NameKey(name))) pools.newNames.Insert(index);
    }
    return pools;
}

RunOutcome FillRun::CopyAll() {
    RunOutcome& outcome = run_.outcome;
    try {
        outcome.end = Run();
    } catch (const RunFailure& failure) {
        outcome.end = RunOutcome::End::Failed;
        outcome.failure = failure.what();
        outcome.refused = dynamic_cast<const RunRefused*>(&failure) != nullptr;
    } catch (const std::exception& error) {
        // Whatever went wrong, the run's copies are flushed or removed and its card let go of below.
        outcome.end = RunOutcome::End::Failed;
        outcome.failure = std::string(kCopyFailed) + "\r\n" + error.what();
    }
    try {
        FlushCopies();
    } catch (const std::exception& error) {
        // After a failure the card may be gone already; the first failure is the one reported.
        if (outcome.end != RunOutcome::End::Failed) {
            outcome.end = RunOutcome::End::Failed;
            outcome.failure = std::string(kNotWritten) + "\r\n" + error.what();
        }
    }
    if (run_.fresh) outcome.historyFailure = run_.fresh->Keep(run_.ledger.WrittenSources());
    group_.Discard();
    // After a failure too: the copies that waited in the staging folder are gone now.
    if (run_.hold && run_.targets) RemoveStaging();
    return std::move(outcome);
}

void FillRun::CheckDestination() {
    const RunRequest& request = run_.request;
    try {
        run_.hold = context_.api.HoldDestination(request.destination);
    } catch (const DestinationRefused& refused) {
        throw RunRefused(refused.what());
    }
    const std::string staging = WithTrailingBackslash(request.destination) + kStagingFolder + "\\";
    capacity_.emplace(context_, group_, request);
    transfer_.emplace(context_, group_, *run_.hold, staging);
    survey_.emplace(context_, *capacity_, *transfer_);
    if (request.DeletesOldSongs() && context_.api.IsSameOrInside(request.destination, request.source)) {
        throw RunRefused(kInsideSource);
    }
}

void FillRun::CheckSourceOutsideNumberedFolders() {
    for (const auto& numbered : survey_->NumberedFolders()) {
        if (context_.api.IsSameOrInside(run_.request.source, numbered)) {
            throw RunRefused(kSourceInNumberedFolder);
        }
    }
}

RunOutcome::End FillRun::Run() {
    using End = RunOutcome::End;
    auto& view = context_.view;
    auto& stop = context_.stop;
    auto& run = run_;
    CheckDestination();
    const RunOptions& options = run.request.options;
    const std::string& destination = run.request.destination;
    const bool windowsNameRules = context_.api.KeepsWindowsNameRules(DriveRoot(destination));
    auto& targets = run.targets.emplace(
        WithTrailingBackslash(destination),
        CardNaming{.safeNames = options.safeNames && windowsNameRules, .asciiOnly = options.asciiNames},
        windowsNameRules, options.Formats());

    // The source is scanned first: nothing on the card is deleted for a source
    // that cannot be read or holds no music.
    if (options.convert && !converter_) throw RunRefused(kNoConverter);
    scan_.GetFiles(run.request.source, options.Formats(), options.skipCompanions, run.found);
    run.outcome.unnamable = scan_.Unnamable();
    for (const auto& path : run.outcome.unnamable) view.SongSkipped(path, "a backslash in its name");
    if (stop.raised) return End::Stopped;
    if (run.found.Count() == 0) throw RunFailure(kNoMusic);
    view.SongsFound(run.found.Count());
    run.exclusions = Exclusions(run.request.exclusions, run.request.source);

    if (options.keepFolders) {
        if (options.songsPerFolder > 0) throw RunRefused(kFoldersExclude);
        targets.KeepFolders(run.request.source);
    }
    if (options.albums) targets.UseAlbums(run.request.source, options.songsPerFolder > 0);
    KeyedList destinationNames;
    if (options.keepFolders || options.albums) {
        const auto cardFolders = targets.CardFolders(run.found, run.exclusions);
        survey_->Survey(*run.hold, run.request, destinationNames, &cardFolders);
    } else {
        survey_->Survey(*run.hold, run.request, destinationNames);
    }
    run.outcome.notShuffled = survey_->NotShuffled();
    if (stop.raised) return End::Stopped;
    if (options.songsPerFolder > 0) CheckSourceOutsideNumberedFolders();
    CheckSomethingToCopy();
    // Whatever can refuse the run does so before the first deletion.
    MakeStaging();
    DeleteOldSongs();
    if (stop.raised) return End::Stopped;

    Pools pools = FillPools(run.found, destinationNames, targets, run.outcome.sameNames);
    if (options.balanceArtists && !options.albums)
        run.balance.emplace(ArtistBalance::Of(run.found, run.request.source));
    for (const auto& path : run.outcome.sameNames) view.SongSkipped(path, "another song of the same name");
    if (options.albums) {
        targets.AlbumsKept(survey_->KeptSongs());
    } else if (options.songsPerFolder > 0) {
        targets.UseNumberedFolders(options.songsPerFolder, survey_->KeptSongs());
    }
    if (options.freshSongs && history_) {
        run.fresh.emplace(*history_, CopyHistoryKeyOf(context_.api, destination));
        run.fresh->Prepare(run.found, run.exclusions, pools.newNames, pools.staleNames);
    }
    if (options.convert) {
        run.conversions.emplace(*converter_, options.Conversion(), std::max(std::thread::hardware_concurrency(), 1U));
    }
    capacity_->TrackWrites();
    capacity_->ShowFreeSpace();
    view.FillRoom(static_cast<std::int64_t>(capacity_->UsableFreeSpaceMB()) * (1 << 20));

    if (options.albums) {
        if (const auto end = DrawAlbums(pools)) return *end;
    } else {
        // Names the card lacks go first: songs it never had, then songs it had
        // in an earlier fill; then the names it has.
        for (DrawPool* pool : {&pools.newNames, &pools.staleNames}) {
            if (const auto end = DrawEvery(*pool, CopyPhase::NewToTheCard, &pools.allNames)) return *end;
        }
        capacity_->ShowFreeSpace();
        if (const auto end = DrawEvery(pools.allNames, CopyPhase::Any, nullptr)) return *end;
    }
    view.StepDone();
    return stop.raised ? End::Stopped : End::Completed;
}

void FillRun::DeleteOldSongs() {
    auto& outcome = run_.outcome;
    outcome.emptySongs = survey_->EmptySongs();
    try {
        survey_->DeleteAll(*run_.hold);
    } catch (const RunFailure&) {
        // What was deleted before the card refused is told, and no more.
        outcome.deletedSongs = survey_->Deleted();
        outcome.deleted = static_cast<std::int64_t>(outcome.deletedSongs.size());
        throw;
    }
    outcome.deletedSongs = survey_->Deleted();
    outcome.deleted = static_cast<std::int64_t>(outcome.deletedSongs.size());
}

bool FillRun::FitsOnceDeleted(const std::vector<std::uint32_t>& songs) {
    const SongFormats formats = run_.request.options.Formats();
    std::vector<std::int64_t> lengths;
    for (const std::uint32_t index : songs) {
        const std::string path(run_.found.At(index));
        if (run_.exclusions.Excludes(path)) continue;
        // A converted song's size is known only once it is converted.
        if (formats.Converts(path) || formats.ProbesCodec(path)) return true;
        try {
            lengths.push_back(context_.api.FileLength(path));
        } catch (const FileError&) {
            // Unreadable now: it will not be copied either.
            if (!run_.request.options.albums) return false;
        }
    }
    return !lengths.empty() && capacity_->FitsWhole(lengths, survey_->BytesToDelete());
}

void FillRun::CheckSomethingFits() {
    auto& run = run_;
    if (survey_->BytesToDelete() == 0) return;
    if (run.request.options.albums) {
        const Albums albums = Albums::Of(run.found);
        for (std::uint32_t album = 0; album < albums.Count(); ++album) {
            std::vector<std::uint32_t> songs;
            for (std::uint32_t index = albums.First(album); index < albums.End(album); ++index) songs.push_back(index);
            if (FitsOnceDeleted(songs)) return;
        }
    } else {
        for (std::uint32_t index = 0; index < run.found.Count(); ++index) {
            if (FitsOnceDeleted({index})) return;
        }
    }
    throw RunFailure(kNothingFits);
}

void FillRun::CheckSomethingToCopy() {
    const auto& run = run_;
    bool drawable = false;
    for (std::uint32_t index = 0; index < run.found.Count() && !drawable; ++index) {
        drawable = !run.exclusions.Excludes(std::string(run.found.At(index)));
    }
    if (!drawable) throw RunFailure(kAllExcluded);
    CheckSomethingFits();
    const std::int64_t margin = run.request.options.keepFreeMB;
    if (margin == 0 || !run.request.DeletesOldSongs()) return;
    const double room = capacity_->GetFreeSpaceMB() + static_cast<double>(survey_->BytesToDelete()) / kMegabyte;
    if (static_cast<double>(margin) >= room) {
        throw RunFailure("The card is to keep " + std::to_string(margin) + " MB free, but it will have only " +
                         std::to_string(static_cast<std::int64_t>(room)) +
                         " MB once its songs are deleted, so no song could be copied. Lower the room kept free in "
                         "Tool > Options.");
    }
}

std::optional<RunOutcome::End> FillRun::DrawEvery(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn) {
    std::deque<std::uint32_t> ahead;
    std::optional<DrawPool> artists;
    if (run_.balance) artists.emplace(run_.balance->ArtistsIn(pool));
    while (pool.Count() > 0 || !ahead.empty()) {
        if (context_.stop.raised) return RunOutcome::End::Stopped;
        VerifyDestination();
        while ((ahead.empty() || ahead.size() < DrawnAhead()) && pool.Count() > 0) {
            ahead.push_back(Draw(pool, alsoIn, artists ? &*artists : nullptr));
        }
        const std::uint32_t drawn = ahead.front();
        ahead.pop_front();
        const auto outcome = Take(drawn, phase);
        if (outcome == DrawOutcome::Stopped) return RunOutcome::End::Stopped;
        if (outcome == DrawOutcome::Full) return RunOutcome::End::Completed;
        context_.view.Yield();
    }
    return std::nullopt;
}

std::size_t FillRun::DrawnAhead() const { return run_.conversions ? run_.conversions->Workers() + 1 : 1; }

std::uint32_t FillRun::Pick(DrawPool& pool, DrawPool* alsoIn, DrawPool* artists) {
    std::uint32_t drawn = 0;
    if (artists) {
        drawn = run_.balance->Draw(pool, *artists, random_);
    } else {
        random_.Randomize();
        drawn = pool.IndexAt(RandomDraw::Position(pool.Count(), random_.Rnd()));
    }
    // The pools share the index, so the other pool drops it without a search.
    pool.Remove(drawn);
    if (alsoIn) alsoIn->Remove(drawn);
    return drawn;
}

std::uint32_t FillRun::Draw(DrawPool& pool, DrawPool* alsoIn, DrawPool* artists) {
    auto& run = run_;
    const std::uint32_t drawn = Pick(pool, alsoIn, artists);
    if (run.conversions) {
        const std::string path(run.found.At(drawn));
        if (!run.exclusions.Excludes(path) && !run.targets->RefusesName(path) &&
            RouteOf(path).route == Route::Convert) {
            run.conversions->Ask(path);
        }
    }
    return drawn;
}

FillRun::RouteFound FillRun::RouteOf(const std::string& path) {
    auto& run = run_;
    if (const auto known = run.routes.find(path); known != run.routes.end()) return known->second;
    const SongFormats formats = run.request.options.Formats();
    RouteFound found;
    if (formats.Converts(path)) {
        found.route = Route::Convert;
    } else if (formats.ProbesCodec(path)) {
        // An .m4a may hold Apple Lossless, which players that take AAC refuse.
        try {
            if (!converter_) throw ConversionFailed(ConversionFailed::Kind::Undecodable, kNoProbe);
            const std::string codec = converter_->Codec(path);
            if (codec != "aac") {
                found.route = formats.convert ? Route::Convert : Route::Refuse;
                found.reason = "its audio is " + codec + ", not AAC; converting to MP3 in Tool > Options would take it";
            }
        } catch (const ConversionFailed& failed) {
            found = {Route::Refuse, std::string("it cannot be read as AAC: ") + failed.what()};
        }
    }
    run.routes.emplace(path, found);
    return found;
}

FillRun::DrawOutcome FillRun::Take(std::uint32_t drawn, CopyPhase phase) {
    auto& view = context_.view;
    auto& run = run_;
    const std::string path(run.found.At(drawn));
    if (run.targets->AllFoldersFull()) return DrawOutcome::Full;
    if (run.exclusions.Excludes(path)) {
        ++run.outcome.excluded;
        view.SongSkipped(path, "excluded by a pattern");
    } else if (run.targets->RefusesName(path)) {
        // Tested here, before a byte is written: some drivers alter such a name rather than refuse it.
        CopyFailed(path, "the card's file system does not take this name; card-safe names in Tool > Options would");
    } else if (run.targets->NameElsewhereOnCard(path)) {
        ++run.outcome.namesakes;
        view.SongSkipped(path, "a song of that name is on the card");
    } else if (const RouteFound route = RouteOf(path); route.route == Route::Refuse) {
        CopyFailed(path, route.reason);
    } else if (route.route == Route::Convert) {
        if (CopyConverted(path, phase) == DrawOutcome::Stopped) return DrawOutcome::Stopped;
    } else {
        const std::string target = run.targets->TargetOf(path);
        const CopyCheck check = capacity_->CheckCopy(path, target);
        if (check.verdict == CopyCheck::Verdict::Fits) {
            CopyDrawn(path, target, check.bytes, phase, path);
        } else {
            CountRefusal(path, target, check);
        }
    }
    view.RepaintStatus();
    view.Yield();
    return AfterTake();
}

FillRun::DrawOutcome FillRun::AfterTake() {
    auto& view = context_.view;
    if (!run_.outcome.folderFull.empty()) return DrawOutcome::Full;
    if (capacity_->UsableFreeSpaceMB() == 0) {
        // A card that is gone has no free space either; that is no full card.
        VerifyDestination();
        return context_.stop.raised ? DrawOutcome::Stopped : DrawOutcome::Full;
    }
    view.Drawing();
    return DrawOutcome::Continue;
}

std::optional<ConvertedSong> FillRun::ConversionOf(const std::string& path) {
    using Kind = ConversionFailed::Kind;
    auto& view = context_.view;
    auto result = run_.conversions->Take(path, [&] {
        view.Yield();
        return !context_.stop.raised;
    });
    if (auto* song = std::get_if<ConvertedSong>(&result)) {
        if (song->estimate) view.SizeEstimated(path);
        return std::move(*song);
    }
    const auto& failed = std::get<ConversionFailed>(result);
    switch (failed.kind) {
        case Kind::Stopped: break;
        case Kind::SourceUnreadable:
            SourceFailed(path, FileError(path + ": " + failed.what(), FailureScope::SourceFile));
            break;
        case Kind::Undecodable:
        case Kind::NoRoom: CopyFailed(path, std::string("it cannot be converted: ") + failed.what()); break;
        case Kind::DiskFull: throw RunFailure(std::string(kComputerDiskFull) + "\r\n" + failed.what());
    }
    return std::nullopt;
}

FillRun::DrawOutcome FillRun::CopyConverted(const std::string& path, CopyPhase phase) {
    auto& view = context_.view;
    auto& run = run_;
    view.SongStarted(phase, path);
    view.RepaintStatus();
    auto song = ConversionOf(path);
    if (!song) return context_.stop.raised ? DrawOutcome::Stopped : DrawOutcome::Continue;
    const std::string target = run.targets->TargetOf(path, true);
    const CopyCheck check = capacity_->CheckCopy(song->path, target);
    if (check.verdict != CopyCheck::Verdict::Fits) {
        CountRefusal(path, target, check);
        return DrawOutcome::Continue;
    }
    run.convertedFrom[song->path] = path;
    run.leases.push_back(std::move(song->lease));
    CopyDrawn(path, target, check.bytes, phase, song->path);
    return DrawOutcome::Continue;
}

std::optional<RunOutcome::End> FillRun::DrawAlbums(const Pools& songs) {
    auto& run = run_;
    run.albums.emplace(Albums::Of(run.found));
    Albums::Pools pools = run.albums->PoolsOf(songs.newNames, songs.staleNames, songs.allNames);
    if (run.request.options.balanceArtists) {
        run.balance.emplace(ArtistBalance::OfAlbums(*run.albums, run.found, run.request.source));
    }
    // Albums whose songs the card lacks go first, as songs do.
    for (DrawPool* pool : {&pools.newAlbums, &pools.staleAlbums}) {
        if (const auto end = DrawEveryAlbum(*pool, CopyPhase::NewToTheCard, &pools.allAlbums, songs.allNames)) {
            return end;
        }
    }
    capacity_->ShowFreeSpace();
    return DrawEveryAlbum(pools.allAlbums, CopyPhase::Any, nullptr, songs.allNames);
}

std::optional<RunOutcome::End> FillRun::DrawEveryAlbum(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn,
                                                       const DrawPool& drawable) {
    std::optional<DrawPool> artists;
    if (run_.balance) artists.emplace(run_.balance->ArtistsIn(pool));
    while (pool.Count() > 0) {
        if (context_.stop.raised) return RunOutcome::End::Stopped;
        VerifyDestination();
        const std::uint32_t album = Pick(pool, alsoIn, artists ? &*artists : nullptr);
        const auto outcome = TakeAlbum(album, phase, drawable);
        if (outcome == DrawOutcome::Stopped) return RunOutcome::End::Stopped;
        if (outcome == DrawOutcome::Full) return RunOutcome::End::Completed;
        context_.view.Yield();
    }
    return std::nullopt;
}

std::vector<std::uint32_t> FillRun::TrackOrderOf(const std::vector<std::uint32_t>& songs) {
    const auto tagOf = [this](const std::string& path) {
        if (!converter_) return TrackTag{};
        try {
            return converter_->Track(path);
        } catch (const std::exception&) {
            // An unreadable song goes by its name here; its copy tells what is wrong with it.
            return TrackTag{};
        }
    };
    return InTrackOrder(songs, run_.found, tagOf);
}

FillRun::DrawOutcome FillRun::TakeAlbum(std::uint32_t album, CopyPhase phase, const DrawPool& drawable) {
    auto& view = context_.view;
    auto& run = run_;
    std::vector<AlbumCopy> songs;
    for (std::uint32_t index = run.albums->First(album); index < run.albums->End(album); ++index) {
        if (!drawable.Contains(index)) continue;
        std::string path(run.found.At(index));
        if (run.exclusions.Excludes(path)) {
            ++run.outcome.excluded;
            view.SongSkipped(path, "excluded by a pattern");
        } else if (run.targets->RefusesName(path)) {
            CopyFailed(path, "the card's file system does not take this name; card-safe names in Tool > Options would");
        } else if (const RouteFound route = RouteOf(path); route.route == Route::Refuse) {
            CopyFailed(path, route.reason);
        } else {
            const bool convert = route.route == Route::Convert;
            // The album's songs are converted side by side while the first is waited for.
            if (convert) run.conversions->Ask(path);
            auto& song = songs.emplace_back();
            song.index = index;
            song.path = std::move(path);
            song.converted = convert;
        }
    }
    std::vector<AlbumCopy> fitting;
    std::vector<std::int64_t> lengths;
    std::unordered_set<std::string> targets;
    bool noRoom = false;
    for (auto& song : songs) {
        song.readFrom = song.path;
        if (song.converted) {
            view.SongStarted(phase, song.path);
            view.RepaintStatus();
            auto converted = ConversionOf(song.path);
            if (!converted) {
                if (context_.stop.raised) return DrawOutcome::Stopped;
                continue;
            }
            song.readFrom = converted->path;
            song.lease = std::move(converted->lease);
        }
        song.target = run.targets->TargetOf(song.path, song.converted);
        const CopyCheck check = capacity_->CheckCopy(song.readFrom, song.target);
        if (check.verdict == CopyCheck::Verdict::NoRoom) {
            noRoom = true;
        } else if (check.verdict != CopyCheck::Verdict::Fits) {
            CountRefusal(song.path, song.target, check);
            continue;
        } else if (!targets.insert(FoldCase(song.target)).second) {
            // Two songs of the album whose names the card cannot tell apart.
            run.outcome.cardNameTaken.push_back(song.path);
            view.SongSkipped(song.path, "its name on the card is another song's");
            continue;
        }
        song.bytes = check.bytes;
        lengths.push_back(check.bytes);
        fitting.push_back(std::move(song));
    }
    if (noRoom || !capacity_->FitsWhole(lengths)) {
        // The next drawn album may be smaller.
        for (const auto& song : fitting) {
            ++run.outcome.noRoom;
            view.SongSkipped(song.path, kNoRoomForAlbum);
        }
        return AfterTake();
    }
    // Tags are read only for an album that is copied.
    std::vector<std::uint32_t> indices;
    for (const auto& song : fitting) indices.push_back(song.index);
    const std::vector<std::uint32_t> order = TrackOrderOf(indices);
    std::ranges::sort(fitting, {}, [&](const AlbumCopy& song) { return std::ranges::find(order, song.index); });
    for (auto& song : fitting) {
        if (context_.stop.raised) return DrawOutcome::Stopped;
        if (song.converted) {
            view.SongStarted(phase, song.path);
            run.convertedFrom[song.readFrom] = song.path;
            run.leases.push_back(std::move(song.lease));
        }
        CopyDrawn(song.path, song.target, song.bytes, phase, song.readFrom);
        if (!run.outcome.folderFull.empty()) break;
    }
    view.RepaintStatus();
    view.Yield();
    return AfterTake();
}

void FillRun::VerifyDestination() {
    try {
        run_.hold->Verify();
    } catch (const FileError& error) {
        throw RunFailure(std::string(kDestinationFailed) + "\r\n" + error.what());
    }
}

void FillRun::CountRefusal(const std::string& path, const std::string& target, const CopyCheck& check) {
    auto& view = context_.view;
    auto& outcome = run_.outcome;
    switch (check.verdict) {
        case CopyCheck::Verdict::NoRoom: ++outcome.noRoom; return view.SongSkipped(path, "no room left on the card");
        case CopyCheck::Verdict::Namesake:
            if (run_.namesGiven.contains(FoldCase(target))) {
                // Another song of this run took the name: two albums' songs of one title, or
                // titles that differ only in what the card cannot show.
                outcome.cardNameTaken.push_back(path);
                return view.SongSkipped(path, "its name on the card is another song's");
            }
            ++outcome.namesakes;
            return view.SongSkipped(path, "a song of that name is on the card");
        case CopyCheck::Verdict::TooLarge:
            outcome.tooLarge.push_back(path);
            return view.SongSkipped(path, "too large for a FAT32 card");
        case CopyCheck::Verdict::Fits: return;
        case CopyCheck::Verdict::Failed: break;
    }
    if (check.error && check.error->OnSource()) return SourceFailed(path, *check.error);
    CopyFailed(path, check.reason);
}

void FillRun::CopyFailed(const std::string& path, const std::string& reason) {
    run_.outcome.failedCopies.push_back({path, reason});
    context_.view.SongSkipped(path, reason);
}

void FillRun::CopyInPlace(const RunLedger::Copy& copy) {
    ++run_.outcome.copied;
    run_.outcome.copies.push_back({copy.source, copy.target, copy.bytes});
    run_.ledger.Placed(copy, copy.target.substr(run_.targets->DestinationFolder().size()));
    context_.view.SongCopied(copy.source, copy.target, copy.bytes);
}

void FillRun::MakeFoldersOf(const std::string& target) {
    const std::string& destination = run_.targets->DestinationFolder();
    try {
        // Each folder from the destination down, the song's own last.
        for (auto slash = target.find('\\', destination.size()); slash != std::string::npos;
             slash = target.find('\\', slash + 1)) {
            run_.hold->MakeFolder(target.substr(0, slash));
        }
    } catch (const DestinationRefused& refused) {
        throw RunFailure(refused.what());
    } catch (const FileError& error) {
        throw RunFailure(std::string(kDestinationFailed) + "\r\n" + error.what());
    }
}

void FillRun::CopyDrawn(const std::string& path, const std::string& destination, std::int64_t bytes, CopyPhase phase,
                        const std::string& readFrom) {
    auto& view = context_.view;
    auto& run = run_;
    // A converted song was started before its conversion was waited for.
    if (readFrom == path) view.SongStarted(phase, path);
    view.RepaintStatus();
    view.Yield();
    try {
        if (run.targets->MakesFolders()) MakeFoldersOf(destination);
        if (transfer_->CopyOneFile(readFrom, destination) == FileTransfer::Copied::Waiting) {
            run.namesGiven.insert(FoldCase(destination));
            run.source.SongRead();
            run.targets->Added(destination);
            view.SongWritten(path, destination, bytes);
            run.ledger.Wait({path, destination, bytes});
        }
        if (group_.Full()) CommitWaiting();
    } catch (const FileError& error) {
        if (error.cause == FailureCause::FolderFull) {
            // As on a full card: the run ends here, and says why.
            run.outcome.folderFull = error.what();
        } else if (error.OnSource()) {
            SourceFailed(path, error);
        } else if (error.OnlyThisFile()) {
            // A name the card refuses or no room after rounding costs this file only.
            CopyFailed(path, error.what());
        } else {
            throw RunFailure(std::string(kDestinationFailed) + "\r\n" + error.what());
        }
    } catch (const DestinationRefused& refused) {
        // A folder on the way was swapped for a link or another disk's folder.
        throw RunFailure(refused.what());
    }
    capacity_->Invalidate();
    capacity_->ShowFreeSpace();
}

void FillRun::SourceFailed(const std::string& path, const FileError& error) {
    if (run_.source.SourceFailed(error, SourceStillThere())) {
        throw RunFailure(std::string(kSourceUnreadable) + "\r\n" + error.what());
    }
    CopyFailed(path, error.what());
}

bool FillRun::SourceStillThere() {
    try {
        const auto folder = context_.fso.GetFolder(WithTrailingBackslash(run_.request.source));
        return folder->Identity().device == scan_.TopFolder().device;
    } catch (const std::exception&) {
        return false;
    }
}

void FillRun::CommitWaiting() {
    CopyComparer comparer(context_.api);
    CommitGroup::ReadBack readBack;
    if (run_.request.options.verify) {
        readBack = [&comparer](ByteFile& copy, const std::string& source) {
            return comparer.HoldsTheSameBytes(copy, source);
        };
    }
    auto& run = run_;
    auto result = group_.Commit(readBack);
    const std::vector<RunLedger::Copy> waiting = run.ledger.TakeWaiting();
    for (std::size_t i = 0; i < result.placed.size() && i < waiting.size(); ++i) {
        if (result.placed[i]) CopyInPlace(waiting[i]);
    }
    for (auto& failure : result.failures) {
        if (const auto song = run.convertedFrom.find(failure.source); song != run.convertedFrom.end()) {
            failure.source = song->second;
        }
        if (failure.cause == FailureCause::NameTaken) {
            // Something else took the name meanwhile; the copy is gone, the card's file stays.
            ++run.outcome.nameTaken;
            context_.view.SongSkipped(failure.source, "the name is taken on the card");
        } else {
            CopyFailed(failure.source, failure.reason);
        }
    }
    if (!result.lastCommitted.empty()) run.ledger.Wrote(result.lastCommitted);
    // As on a full card: the run ends once this group is in place, and says why.
    if (result.folderFull && run.outcome.folderFull.empty()) run.outcome.folderFull = *result.folderFull;
    run.convertedFrom.clear();
    run.leases.clear();
    if (result.cardFailure) throw RunFailure(std::string(kDestinationFailed) + "\r\n" + *result.cardFailure);
}

void FillRun::MakeStaging() {
    const std::string staging = run_.targets->DestinationFolder() + kStagingFolder + "\\";
    MakeFoldersOf(staging);
}

void FillRun::RemoveStaging() {
    try {
        // Empty once every copy is in place or gone; a later survey takes what is left.
        run_.hold->RemoveEmptyFolder(run_.targets->DestinationFolder() + kStagingFolder);
    } catch (const std::exception&) {
        // The card is failing already; the first failure is the one reported.
    }
}

void FillRun::FlushCopies() {
    auto& run = run_;
    if (!run.hold) return;
    CommitWaiting();
    if (run.targets) RemoveStaging();
    const bool changed = run.outcome.copied > 0 || run.outcome.deleted > 0;
    if (run.outcome.end != RunOutcome::End::Failed && changed && run.request.options.playlist) WritePlaylist();
    run.hold->FlushToDisk(run.ledger.LastFile());
}

void FillRun::WritePlaylist() {
    auto& run = run_;
    const std::vector<std::string> written = run.ledger.WrittenNames();
    const std::vector<std::string>& kept = survey_->KeptSongs();
    const std::string path = run.targets->DestinationFolder() + kPlaylistName;
    // The playlist is the run's own file: the old one goes, whatever replaces it.
    run.hold->DeleteFileA(path);
    if (kept.empty() && written.empty()) return;
    const std::string text = PlaylistText(kept, written, run.outcome.notInPlaylist);
    try {
        // Written whole under a temporary name and then put in place, like every copy.
        PendingFile playlist(*run.hold, path);
        playlist.File().WriteAt(0, std::as_bytes(std::span(text)));
        playlist.File().GrantPermissions(0666);
        playlist.Commit();
        run.ledger.Wrote(path);
    } catch (const FileError& error) {
        if (!error.OnlyThisFile()) throw;
        run.outcome.failedCopies.push_back({path, error.what()});
    }
}

}  // namespace velbrook
