/*
 * Fills a card with songs from a source folder in one run and reports the result as an outcome.
 * CopyAll wraps Run, which turns the work into ordered steps: hold the card, scan and choose
 * songs, survey the card, check that something can be copied, delete, then draw. The steps share
 * run_, where each one leaves what later ones read, and the optional parts that work on the card,
 * which exist only once the card is held. A step ends the run by throwing RunFailure, or
 * RunRefused for a request that cannot be served, while a raised stop is checked between steps.
 * CopyAll flushes, keeps the histories and clears the staging folder however Run ended.
 */
#include "copy_engine/FillRun.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/LetterCase.h"
#include "common/PathText.h"
#include "copy_engine/AlbumDraw.h"
#include "copy_engine/HistoryKey.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/PlayerProfile.h"
#include "copy_engine/RunFailure.h"
#include "copy_engine/SongDraw.h"
#include "platform/DestinationTexts.h"

namespace velbrook {

namespace {

constexpr const char* kNoMusic = "The source folder holds no music files.";
constexpr const char* kInsideSource =
    "The destination folder is the source folder or lies inside it, so deleting its music files would delete "
    "songs of the source. Choose another destination folder, or only detect the music files there.";
constexpr const char* kSourceInNumberedFolder =
    "The source folder lies inside a numbered folder of the destination, whose songs a run deletes or counts. "
    "Choose another source folder.";
constexpr const char* kCopyFailed = "The copy failed.";
constexpr const char* kNotWritten = "The copied files could not be written to the destination disk.";
constexpr const char* kAllExcluded = "Every music file of the source is excluded by the patterns.";
// A double, so that dividing a byte count by it keeps the fraction of a megabyte.
constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr const char* kFoldersExclude =
    "Songs in numbered folders and the source's folders kept on the card exclude each other. Turn one of them off "
    "in Tool > Options.";
constexpr const char* kNoConverter = "This build of Velbrook converts no songs. Turn converting to MP3 off.";
constexpr const char* kNoLeveler = "This build of Velbrook levels no songs. Turn even loudness off.";
constexpr const char* kNoTagger =
    "This build of Velbrook rewrites no tags. Turn player-safe tags off, or choose another player.";
constexpr const char* kNoTagCatalog =
    "This build of Velbrook reads no tags. Empty the rule, and turn weighing by ratings off.";
constexpr const char* kSourceGone = "The source folder cannot be read.";
constexpr const char* kNoneChosen = "No song of the source meets the rule, or every one is rated to no chance.";
bool Leveling(const RunOptions& options) {
    return options.levelLoudness != static_cast<std::int32_t>(LevelLoudness::Off);
}

// The run goes by its player's limits, whichever way it was asked for.
RunRequest ForThePlayer(RunRequest request) {
    request.options = ObeyingPlayer(std::move(request.options));
    return request;
}

constexpr const char* kNothingFits =
    "No song of the source would fit on the card, even once the card's songs are deleted, so none is deleted.";

}  // namespace

// The members are built in the order the class declares them, so run_ must stay declared before
// fates_ and route_, which are given its outcome and its options. The lambda is handed over here
// but needs scan_ to have run before its answer means anything.
FillRun::FillRun(RunRequest request, FillServices services)
    : context_{services.view, services.stop, services.api, services.fso},
      random_(services.random),
      history_(services.history),
      converter_(services.converter),
      catalog_(services.catalog),
      scan_(context_),
      run_(ForThePlayer(std::move(request))),
      fates_(run_.outcome, services.view, [this] { return SourceStillThere(); }),
      route_(services.converter, run_.request.options.Formats(), services.view, services.stop, fates_) {}

// Sorts the scan's path indices into the draw's pools. Exclusions are not looked at here, so an
// excluded song still enters them. Nothing is put into staleNames, which only fresh songs make use
// of later.
FillRun::Pools FillRun::FillPools(const PathStore& found, const KeyedList& destinationNames, const CardTargets& targets,
                                  RunOutcome& outcome, const SongChoice* choice) {
    const auto weights = choice ? choice->Weights() : nullptr;
    Pools pools{DrawPool(found.Count(), weights), DrawPool(found.Count(), weights), DrawPool(found.Count(), weights)};
    std::vector<std::string>& sameNames = outcome.sameNames;
    // Paths equal apart from letter case share a key: the first one found is kept.
    const auto hash = [&](std::uint32_t index) { return HashIgnoringCase(found.At(index)); };
    const auto equal = [&](std::uint32_t a, std::uint32_t b) { return EqualsIgnoringCase(found.At(a), found.At(b)); };
    // The set holds indices but hashes and compares the texts behind them, so no path is copied.
    // With Rock\One.mp3 at index 0 and rock\one.MP3 at index 1, the second insert fails and index
    // 1 goes to sameNames.
    std::unordered_set<std::uint32_t, decltype(hash), decltype(equal)> keys(found.Count(), hash, equal);
    for (std::uint32_t index = 0; index < found.Count(); ++index) {
        if (!keys.insert(index).second) {
            sameNames.emplace_back(found.At(index));
            continue;
        }
        // Without a choice each song counts as drawn. This comes after the check for equal names,
        // so a song is counted either as a same name or under its verdict, not both.
        if (const auto verdict = choice ? choice->Of(index) : SongChoice::Verdict::Drawn;
            verdict != SongChoice::Verdict::Drawn) {
            ++(verdict == SongChoice::Verdict::OutsideRule ? outcome.outsideRule : outcome.noChance);
            continue;
        }
        pools.allNames.Insert(index);
        // A song is new to the card by the name it would take there.
        const std::string name = targets.PlaceOf(std::string(found.At(index)));
        if (!destinationNames.HasKey(NameKey(name))) pools.newNames.Insert(index);
    }
    return pools;
}

// Turns whatever Run throws into an outcome, then cleans up in a fixed order: flush, keep the
// histories, discard what still waits, remove the staging folder. The part after Run must cope
// with a run that ended at its first check, when writes_ and the histories are still empty.
RunOutcome FillRun::CopyAll() {
    RunOutcome& outcome = run_.outcome;
    try {
        outcome.end = Run();
    } catch (const RunFailure& failure) {
        outcome.end = RunOutcome::End::Failed;
        outcome.failure = failure.what();
        // Tells a request that was turned down from a run that broke off; both arrive here as
        // RunFailure.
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
    // The histories are kept for stopped and failed runs too, from the ledger of what was written,
    // and after the flush so that the ledger is read once copying is over.
    if (run_.fresh && writes_) outcome.historyFailure = run_.fresh->Keep(writes_->Ledger().WrittenSources());
    if (run_.fills && writes_) {
        std::vector<std::string> gone;
        for (const auto& path : outcome.deletedSongs)
            gone.push_back(path.substr(WithTrailingBackslash(run_.request.destination).size()));
        const std::string failure = run_.fills->Keep(writes_->Ledger().WrittenNames(), gone);
        // One text is reported for both histories, and the first failure wins.
        if (outcome.historyFailure.empty()) outcome.historyFailure = failure;
    }
    // Must come before the staging folder is removed, as the waiting copies lie in it.
    group_.Discard();
    // After a failure too: the copies that waited in the staging folder are gone now.
    if (writes_) writes_->RemoveStaging();
    // The name is a reference to a member, so without the move the outcome would be copied. The
    // member is left emptied, one reason why CopyAll is for a single call.
    return std::move(outcome);
}

// The order of the steps carries their needs: targets need the held card, pinned songs need the
// scan and writes_, the survey needs the targets, and a refresh needs both the pinned songs and
// the survey.
RunOutcome::End FillRun::Run() {
    using End = RunOutcome::End;
    const auto& stop = context_.stop;
    const RunOptions& options = run_.request.options;
    CheckDestination();
    MakeTargets();
    // The source is scanned first: nothing on the card is deleted for a source
    // that cannot be read or holds no music.
    Scan();
    // A stopped scan may leave a partial list, so it must not be used for choosing or deleting.
    if (stop.raised) return End::Stopped;
    ChooseSongs();
    if (stop.raised) return End::Stopped;
    FindPinned();
    const KeyedList destinationNames = SurveyCard();
    if (stop.raised) return End::Stopped;
    ChooseRefreshed();
    if (options.songsPerFolder > 0) CheckSourceOutsideNumberedFolders();
    CheckSomethingToCopy();
    // Whatever can refuse the run does so before the first deletion.
    writes_->MakeStaging();
    DeleteOldSongs();
    if (stop.raised) return End::Stopped;
    Pools pools = PrepareDraw(destinationNames);
    const auto end = Draw(pools);
    // Comes before the early return, so that the reason is noted even when the draw ended the run
    // itself.
    NoteFoldersFull();
    if (end) return *end;
    context_.view.StepDone();
    return stop.raised ? End::Stopped : End::Completed;
}

// Takes hold of the card and builds the parts in order of need: the transfer is given the hold,
// and the survey is given both capacity and transfer.
void FillRun::CheckDestination() {
    const RunRequest& request = run_.request;
    try {
        // A destination that cannot be held is passed on as a refusal, so CopyAll marks the
        // outcome refused and not merely failed.
        run_.hold = context_.api.HoldDestination(request.destination);
    } catch (const DestinationRefused& refused) {
        throw RunRefused(refused.what());
    }
    if (request.options.verify) run_.hold->ReadBackWhenPlaced();
    const std::string staging = WithTrailingBackslash(request.destination) + kStagingFolder + "\\";
    capacity_.emplace(context_, group_, request);
    transfer_.emplace(context_, group_, *run_.hold, staging);
    survey_.emplace(context_, *capacity_, *transfer_);
    // Matters only when old songs are deleted: a run that keeps them may fill a folder inside its
    // own source.
    if (request.DeletesOldSongs() && context_.api.IsSameOrInside(request.destination, request.source)) {
        throw RunRefused(kInsideSource);
    }
    CheckFileSystem();
}

void FillRun::CheckFileSystem() {
    const PlayerLimits player = LimitsOf(run_.request.options);
    // A player that takes other file systems as well accepts whatever the card has, so its name is
    // not even asked for.
    if ((player.fileSystems & kOtherFileSystems) != 0) return;
    const std::string name = context_.api.FileSystemName(DriveRoot(run_.request.destination));
    if (ReadsFileSystem(player, name)) return;
    // Only the file systems are set in these limits, so that the text leaves out the player's
    // other limits.
    std::string reads = DescribeLimits({.fileSystems = player.fileSystems});
    throw RunRefused("The card's file system is " + name + ", and the player " + reads +
                     " only. Format the card as the player reads it, or choose another player in Tool > Options.");
}

void FillRun::MakeTargets() {
    const RunOptions& options = run_.request.options;
    const std::string& destination = run_.request.destination;
    const bool windowsNameRules = context_.api.KeepsWindowsNameRules(DriveRoot(destination));
    capacity_->ListNamesThrough(*run_.hold, windowsNameRules);
    const PlayerLimits player = LimitsOf(options);
    // Safe names apply only where the card's file system keeps the Windows name rules; elsewhere
    // the option has no effect. The limits on characters and bytes come from the player and hold
    // either way.
    const CardNaming naming{.safeNames = options.safeNames && windowsNameRules,
                            .asciiOnly = options.asciiNames,
                            .characters = player.characters,
                            .maxBytes = static_cast<std::size_t>(player.nameBytes)};
    auto& targets =
        run_.targets.emplace(WithTrailingBackslash(destination), naming, windowsNameRules, options.Formats());
    targets.LimitLevels(player.folderDepth);
    // Made last because it is given the hold, transfer, capacity and targets. Its converter is
    // null unless safe tags are asked for, even when the run has one for converting.
    writes_.emplace(CardWrites::Parts{context_, *run_.hold, group_, *transfer_, *capacity_, targets, fates_,
                                      run_.outcome, run_.request, options.safeTags ? converter_ : nullptr});
}

void FillRun::Scan() {
    auto& run = run_;
    const RunOptions& options = run.request.options;
    // The three refusals come before the scan, so a request this build cannot serve ends without
    // reading the source.
    if (options.convert && !converter_) throw RunRefused(kNoConverter);
    if (options.safeTags && !converter_) throw RunRefused(kNoTagger);
    if (Leveling(options) && !converter_) throw RunRefused(kNoLeveler);
    scan_.GetFiles(run.request.source, options.Formats(), options.skipCompanions, run.found);
    run.outcome.unnamable = scan_.Unnamable();
    for (const auto& path : run.outcome.unnamable) context_.view.SongSkipped(path, "a backslash in its name");
    // Must come before the count is tested: a stop before the first song was found would otherwise
    // be reported as a source without music.
    if (context_.stop.raised) return;
    if (run.found.Count() == 0) throw RunFailure(kNoMusic);
    context_.view.SongsFound(run.found.Count());
    run.exclusions = Exclusions(run.request.exclusions, run.request.source);
}

// Leaves run_.choice empty when there is neither a rule nor weighing, which the later steps read
// as each song being drawn. A rule that does not parse refuses the run before any tag is read.
void FillRun::ChooseSongs() {
    const RunRequest& request = run_.request;
    if (request.rule.empty() && !request.options.weighRatings) return;
    std::optional<SongQuery> rule;
    try {
        if (!request.rule.empty()) rule = SongQuery::Parse(request.rule);
    } catch (const QueryError& error) {
        throw RunRefused(error.what());
    }
    if (!catalog_) throw RunRefused(kNoTagCatalog);
    const auto songs = static_cast<std::int64_t>(run_.found.Count());
    // The first callback keeps the view alive during a long read and returns true to break off
    // once a stop is raised; the second reports progress.
    const auto facts = catalog_->FactsOf(
        run_.found,
        [this] {
            context_.view.Yield();
            return context_.stop.raised;
        },
        [this, songs](std::size_t known) { context_.view.ReadingTags(static_cast<std::int64_t>(known), songs); });
    // Songs whose tags could not be read stay in empty; a source gone meanwhile is no such song.
    if (!SourceStillThere()) throw RunFailure(kSourceGone);
    run_.choice.emplace(rule, request.options.weighRatings, facts);
}

void FillRun::ChooseRefreshed() {
    auto& run = run_;
    // The memory is kept as fresh songs keep theirs: only where the user asked for one.
    if (history_ && (run.request.options.freshSongs || run.request.RefreshesOldSongs())) {
        run.fills.emplace(*history_, CopyHistoryKeyOf(context_.api, run.request.destination));
    }
    if (!run.request.RefreshesOldSongs()) return;
    std::unordered_set<std::string> spared;
    // Pinned songs are spared by the names they would take on the card, as the survey knows the
    // card's songs by place and not by source path.
    for (const std::uint32_t index : run.pinned) spared.insert(run.targets->PlaceOf(std::string(run.found.At(index))));
    // Without a history no song's age is known, so the set of songs to delete is empty.
    survey_->DeleteOnly(run.fills ? run.fills->Oldest(survey_->Places(), run.request.options.refreshPercent, spared)
                                  : std::unordered_set<std::string>{});
}

void FillRun::FindPinned() {
    auto& run = run_;
    if (run.request.pinned.empty()) return;
    // Played from another computer's copy, a playlist may spell a folder in another letter case.
    std::unordered_map<std::string, std::uint32_t> byPath;
    for (std::uint32_t index = 0; index < run.found.Count(); ++index) {
        byPath.emplace(FoldCase(run.found.At(index)), index);
    }
    std::unordered_set<std::uint32_t> taken;
    std::vector<PinnedPlaylist> onCard;
    for (const PinnedPlaylist& playlist : run.request.pinned) {
        // The reference points into the vector and holds only until the next playlist is added, so
        // it must not be kept beyond this pass.
        PinnedPlaylist& found = onCard.emplace_back(PinnedPlaylist{playlist.name, {}, {}});
        run.outcome.pinsNotFound.insert(run.outcome.pinsNotFound.end(), playlist.unplaced.begin(),
                                        playlist.unplaced.end());
        for (const auto& song : playlist.songs) {
            const auto index = byPath.find(FoldCase(song));
            if (index == byPath.end()) {
                run.outcome.pinsNotFound.push_back(song);
                continue;
            }
            found.songs.emplace_back(run.found.At(index->second));
            // A song in two playlists is copied once but listed in both. With playlists of a, b
            // and of b, c, run.pinned becomes a, b, c, while the second playlist still holds b and
            // c.
            if (taken.insert(index->second).second) run.pinned.push_back(index->second);
        }
    }
    writes_->Pin(std::move(onCard));
}

// The placing rules must be set on the targets before the survey, since the card folders it is
// given are worked out from them.
KeyedList FillRun::SurveyCard() {
    auto& run = run_;
    const RunOptions& options = run.request.options;
    auto& targets = *run.targets;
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
    return destinationNames;
}

// The reverse of the check in CheckDestination: here the source lies on the card, such as
// E:\001\Mine with the destination E:\. It needs the survey, which knows the numbered folders.
void FillRun::CheckSourceOutsideNumberedFolders() {
    for (const auto& numbered : survey_->NumberedFolders()) {
        if (context_.api.IsSameOrInside(run_.request.source, numbered)) {
            throw RunRefused(kSourceInNumberedFolder);
        }
    }
}

// Runs after the deletion, so the room it measures and shows is what the card has now.
FillRun::Pools FillRun::PrepareDraw(const KeyedList& destinationNames) {
    auto& run = run_;
    const RunOptions& options = run.request.options;
    Pools pools =
        FillPools(run.found, destinationNames, *run.targets, run.outcome, run.choice ? &*run.choice : nullptr);
    for (const auto& path : run.outcome.sameNames) context_.view.SongSkipped(path, "another song of the same name");
    if (options.albums) {
        run.targets->AlbumsKept(survey_->KeptSongs());
        run.albums.emplace(Albums::Of(run.found));
        if (options.balanceArtists) {
            run.balance.emplace(ArtistBalance::OfAlbums(*run.albums, run.found, run.request.source));
        }
    } else {
        if (options.songsPerFolder > 0) {
            // A player limit of zero means no limit of its own, and the last numbered folder then
            // bounds the run.
            const std::int32_t folders = LimitsOf(options).foldersInAll;
            run.targets->UseNumberedFolders(options.songsPerFolder, survey_->KeptSongs(),
                                            folders > 0 ? folders : kLastNumberedFolder);
        }
        if (options.balanceArtists) run.balance.emplace(ArtistBalance::Of(run.found, run.request.source));
    }
    run.targets->LimitSongs(LimitsOf(options).filesInAll, FilesKept());
    if (options.freshSongs && history_) {
        run.fresh.emplace(*history_, CopyHistoryKeyOf(context_.api, run.request.destination));
        run.fresh->Prepare(run.found, run.exclusions, pools.newNames, pools.staleNames);
    }
    // Scan has already refused the run if either option is on and there is no converter.
    if (options.convert || Leveling(options)) route_.StartConverting(ConversionOf(options), AlbumsForLoudness());
    capacity_->TrackWrites();
    capacity_->ShowFreeSpace();
    // Widened to 64 bits before the multiplication: 4096 MB make 4294967296 bytes, more than a
    // 32-bit integer holds.
    context_.view.FillRoom(static_cast<std::int64_t>(capacity_->UsableFreeSpaceMB()) * (1 << 20));
    return pools;
}

// Returns an empty function unless loudness is leveled by album. Otherwise the function looks a
// song's folder up and lists the songs scanned in it.
ConversionRoute::AlbumOf FillRun::AlbumsForLoudness() const {
    if (run_.request.options.levelLoudness != static_cast<std::int32_t>(LevelLoudness::Album)) return {};
    // An album is the songs of one folder, a range of the scan: found by the folder's text.
    auto ranges = std::make_shared<std::unordered_map<std::string_view, std::pair<std::uint32_t, std::uint32_t>>>();
    const Albums albums = Albums::Of(run_.found);
    for (std::uint32_t album = 0; album < albums.Count(); ++album) {
        const std::string_view first = run_.found.At(albums.First(album));
        ranges->emplace(first.substr(0, first.rfind('\\')), std::pair{albums.First(album), albums.End(album)});
    }
    return [this, ranges](const std::string& path) {
        std::vector<std::string> songs;
        const auto found = ranges->find(std::string_view(path).substr(0, path.rfind('\\')));
        if (found == ranges->end()) return songs;
        // The end is exclusive: an album with First 4 and End 7 yields the songs 4, 5 and 6.
        for (std::uint32_t index = found->second.first; index < found->second.second; ++index) {
            songs.emplace_back(run_.found.At(index));
        }
        return songs;
    };
}

std::optional<RunOutcome::End> FillRun::Draw(Pools& pools) {
    DrawSteps steps({.context = context_,
                     .random = random_,
                     .found = run_.found,
                     .exclusions = run_.exclusions,
                     .targets = *run_.targets,
                     .capacity = *capacity_,
                     .writes = *writes_,
                     .route = route_,
                     .fates = fates_,
                     .outcome = run_.outcome,
                     .balance = run_.balance ? &*run_.balance : nullptr});
    SongDraw songs(steps);
    // Pinned songs go first and so have first claim on the room. They are passed by index, so one
    // that the rule leaves out of the pools is still taken.
    if (const auto end = songs.TakeInOrder(run_.pinned, {&pools.newNames, &pools.staleNames}, pools.allNames)) {
        return end;
    }
    if (run_.albums) return AlbumDraw(steps, *run_.albums).DrawAll(pools.newNames, pools.staleNames, pools.allNames);
    // Names the card lacks go first: songs it never had, then songs it had
    // in an earlier fill; then the names it has.
    for (DrawPool* pool : {&pools.newNames, &pools.staleNames}) {
        if (const auto end = songs.DrawEvery(*pool, CopyPhase::NewToTheCard, &pools.allNames)) return end;
    }
    capacity_->ShowFreeSpace();
    // This pool was filled with the new names as well, which is why the earlier passes are handed
    // it beside their own; this last pass has no other pool to mind.
    return songs.DrawEvery(pools.allNames, CopyPhase::Any, nullptr);
}

void FillRun::NoteFoldersFull() {
    auto& targets = *run_.targets;
    // As on a full card: the run completes, and says why.
    if (!run_.outcome.folderFull.empty()) return;
    if (targets.AllFoldersFull()) {
        run_.outcome.folderFull =
            "The numbered folders 001 to " + NumberedFolderName(targets.LastNumberedFolder()) + " are full";
    } else if (targets.RoomForSongs() == 0) {
        const PlayerLimits limits = LimitsOf(run_.request.options);
        run_.outcome.folderFull = "The destination holds the " + std::to_string(limits.filesInAll) +
                                  (limits.countsOtherFiles ? " files" : " songs") + " the player reads";
    }
}

// The playlists are counted before they are written, so that songs do not use up their places.
// With 40 songs kept, 5 other files and 2 playlist files the result is 47, or 40 for a player that
// counts songs only.
std::size_t FillRun::FilesKept() const {
    const PlayerLimits limits = LimitsOf(run_.request.options);
    std::size_t files = survey_->KeptSongs().size();
    if (!limits.countsOtherFiles) return files;
    files += static_cast<std::size_t>(survey_->OtherFiles());
    if (run_.request.options.playlist) files += static_cast<std::size_t>(PlaylistFiles(limits));
    return files;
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
        // Rethrown as it is, so that CopyAll still sees whether it was a refusal.
        throw;
    }
    outcome.deletedSongs = survey_->Deleted();
    outcome.deleted = static_cast<std::int64_t>(outcome.deletedSongs.size());
}

// Songs that are excluded add nothing, and a group with no length left counts as not fitting. With
// whole albums an unreadable song is passed over and the rest are weighed together; otherwise the
// group is a single song, and the answer is no.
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

// With nothing to delete there is nothing to lose, so the run goes on and the draw finds out what
// fits. Otherwise the first song or album that fits settles it.
void FillRun::CheckSomethingFits() {
    auto& run = run_;
    if (survey_->BytesToDelete() == 0) return;
    if (run.request.options.albums) {
        // Worked out here for this check alone, as run_.albums is filled only after the deletion.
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
    bool included = false;
    bool drawable = false;
    for (std::uint32_t index = 0; index < run.found.Count() && !drawable; ++index) {
        if (run.exclusions.Excludes(std::string(run.found.At(index)))) continue;
        included = true;
        // With pinned songs, one song that is not excluded is enough, even if the rule draws none.
        drawable = !run.choice || run.choice->Of(index) == SongChoice::Verdict::Drawn || !run.pinned.empty();
    }
    if (!included) throw RunFailure(kAllExcluded);
    if (!drawable) throw RunFailure(kNoneChosen);
    CheckSomethingFits();
    const std::int64_t margin = run.request.options.keepFreeMB;
    if (margin == 0 || !run.request.DeletesOldSongs()) return;
    const double room = capacity_->GetFreeSpaceMB() + static_cast<double>(survey_->BytesToDelete()) / kMegabyte;
    // Equal is too little as well. With 1000 MB free and 524288000 bytes to delete, room is 1500:
    // a margin of 1500 fails the run, while 1499 lets it go on.
    if (static_cast<double>(margin) >= room) {
        throw RunFailure("The card is to keep " + std::to_string(margin) + " MB free, but it will have only " +
                         std::to_string(static_cast<std::int64_t>(room)) +
                         " MB once its songs are deleted, so no song could be copied. Lower the room kept free in "
                         "Tool > Options.");
    }
}

// Compares the device as well as opening the folder: after a drive is swapped, the same path may
// open on another disk. Any error counts as gone. The answer needs a finished scan, which supplies
// the device to compare with.
bool FillRun::SourceStillThere() {
    try {
        const auto folder = context_.fso.GetFolder(WithTrailingBackslash(run_.request.source));
        return folder->Identity().device == scan_.TopFolder().device;
    } catch (const std::exception&) {
        return false;
    }
}

void FillRun::FlushCopies() {
    // The survey is made before writes_, so it is there whenever writes_ is; a run refused earlier
    // has nothing to flush.
    if (writes_) writes_->Flush(survey_->KeptSongs());
}

}  // namespace velbrook
