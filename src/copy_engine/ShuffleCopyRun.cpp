/*
 * Fills a card with randomly drawn songs from a source folder until the card is full, no song is
 * left or the user stops the run. CopyAll drives it: Run checks the destination, scans the source,
 * surveys the card and deletes old songs, then draws from pools that hold indexes into found_.
 * Each drawn song is skipped with a reason or copied, and a copy may wait in a group until
 * CommitWaiting gives it its name. Problems with one song are recorded in outcome_, while those
 * that end the run travel as RunFailure up to CopyAll. The end of a run, however it came, goes
 * through the same flush, history and cleanup steps in that order.
 */
#include "copy_engine/ShuffleCopyRun.h"

#include <cerrno>
#include <unordered_set>
#include <utility>

#include "common/LetterCase.h"
#include "common/PathText.h"
#include "common/Wildcard.h"
#include "copy_engine/CopyComparer.h"
#include "copy_engine/HistoryKey.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/Playlist.h"
#include "copy_engine/RunFailure.h"
#include "platform/DestinationTexts.h"
#include "platform/common/PendingFile.h"

namespace velbrook {

namespace {

// The first text is shown while drawing songs whose names the card lacks, the second for names it
// already had.
constexpr const char* kCopyingNew = "Copying non-duplicable file...";
constexpr const char* kCopyingKnown = "Copying duplicable file...";
constexpr const char* kProcessing = "Processing... Wait for a while.";
constexpr const char* kSourceUnreadable = "The source folder cannot be read.";
constexpr const char* kNoMusic = "The source folder holds no music files.";
constexpr const char* kInsideSource =
    "The destination folder is the source folder or lies inside it, so deleting its music files would delete "
    "songs of the source. Choose another destination folder, or only detect the music files there.";
constexpr const char* kSourceInNumberedFolder =
    "The source folder lies inside a numbered folder of the destination, whose songs a run deletes or counts. "
    "Choose another source folder.";
constexpr const char* kDestinationFailed = "Copying stopped because the destination disk failed.";
constexpr const char* kNotWritten = "The copied files could not be written to the destination disk.";
constexpr const char* kAllExcluded = "Every music file of the source is excluded by the patterns.";
// Free space is counted in megabytes and song sizes in bytes; this converts between them.
constexpr double kMegabyte = 1024.0 * 1024.0;
// Read errors on this many source files in a row mean the source disk is failing, not the files.
constexpr int kSourceReadErrorLimit = 3;

// Errors that say the source's disk itself is gone, whatever file was asked for.
bool MeansSourceDiskGone(int error) {
    if (error == ENOTCONN || error == ENODEV || error == ENXIO) return true;
#ifdef ESTALE
    // Some platforms don't define ESTALE, hence the guard. It is what a network file system
    // reports for a handle its server no longer knows.
    if (error == ESTALE) return true;
#endif
    return false;
}

}  // namespace

ShuffleCopyRun::ShuffleCopyRun(EngineContext& context, Capacity& capacity, FileTransfer& transfer, CommitGroup& group,
                               RandomDraw& random)
    : context_(context),
      capacity_(capacity),
      transfer_(transfer),
      group_(group),
      random_(random),
      scan_(context),
      survey_(context, capacity, transfer) {}

bool ShuffleCopyRun::CollectionHasKey(const KeyedList& list, const std::string& key) { return list.HasKey(key); }

// Splits the text at slashes and makes each part a full-path pattern. With the source C:\Music,
// "Live* / D:\Old\*" gives C:\Music\Live* and D:\Old\*.
std::vector<std::string> ShuffleCopyRun::PrepareExclusions(const std::string& exclusionText,
                                                           const std::string& sourceFolder) {
    std::vector<std::string> patterns;
    // Without this, an empty text would still give one pattern, the bare source folder.
    if (exclusionText.empty()) return patterns;
    // The folder's own wildcard characters are escaped, so they stand for themselves and not for
    // other folders.
    const std::string prefix = EscapeWildcards(WithTrailingBackslash(sourceFolder));
    std::size_t start = 0;
    while (true) {
        const auto end = exclusionText.find('/', start);
        std::string element = TrimSpaces(exclusionText.substr(start, end == std::string::npos ? end : end - start));
        // A part that starts with one character and a colon already names a drive and is kept as
        // it is; others are taken as relative to the source folder.
        if (!WildcardMatch(element, "?:*")) element = prefix + element;
        patterns.push_back(std::move(element));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return patterns;
}

// Sorts the songs found into the pools the run draws from. Each song kept goes into allNames, and
// into newNames as well if the card has no song of its name. The third pool, staleNames, stays
// empty until PrepareFreshSongs moves songs into it.
ShuffleCopyRun::Pools ShuffleCopyRun::FillPools(const PathStore& found, const KeyedList& destinationNames,
                                                CardNaming naming, std::vector<std::string>& sameNames) {
    Pools pools{DrawPool(found.Count()), DrawPool(found.Count()), DrawPool(found.Count())};
    // Paths equal apart from letter case share a key: the first one found is kept.
    const auto hash = [&](std::uint32_t index) { return HashIgnoringCase(found.At(index)); };
    const auto equal = [&](std::uint32_t a, std::uint32_t b) { return EqualsIgnoringCase(found.At(a), found.At(b)); };
    // The set holds indexes and compares the paths behind them, so no path is copied. The hash and
    // the comparison must ignore case alike, or equal paths would land in different buckets and
    // both be kept.
    std::unordered_set<std::uint32_t, decltype(hash), decltype(equal)> keys(found.Count(), hash, equal);
    for (std::uint32_t index = 0; index < found.Count(); ++index) {
        if (!keys.insert(index).second) {
            sameNames.emplace_back(found.At(index));
            continue;
        }
        pools.allNames.Insert(index);
        // A song is new to the card by the name it would take there.
        const std::string name = CardName(GetFileName(found.At(index)), naming);
        // The comparison uses the name alone, so two songs of one name in different source folders
        // can both be in newNames. That clash is settled when they are drawn.
        if (!CollectionHasKey(destinationNames, NameKey(name))) pools.newNames.Insert(index);
    }
    return pools;
}

// Runs one fill from a fresh state, so the object can be used again. Stopped and failed runs also
// pass through FlushCopies, because copies already written may still be waiting for their names.
RunOutcome ShuffleCopyRun::CopyAll() {
    outcome_ = {};
    lastCopy_.clear();
    keptSongs_.clear();
    written_.clear();
    waiting_.clear();
    filler_.reset();
    namesOnCard_.clear();
    historyKey_.clear();
    copiedBefore_.clear();
    sourceReadErrorsInARow_ = 0;
    try {
        outcome_.end = Run();
    } catch (const RunFailure& failure) {
        outcome_.end = RunOutcome::End::Failed;
        outcome_.failure = failure.what();
        // RunRefused is caught as a RunFailure too; the cast tells a refused destination from a
        // failure on the way.
        outcome_.refused = dynamic_cast<const RunRefused*>(&failure) != nullptr;
    }
    try {
        FlushCopies();
    } catch (const std::exception& error) {
        // After a failure the card may be gone already; the first failure is the one reported.
        if (outcome_.end != RunOutcome::End::Failed) {
            outcome_.end = RunOutcome::End::Failed;
            outcome_.failure = std::string(kNotWritten) + "\r\n" + error.what();
        }
    }
    // Comes after the flush, whose last commit still adds songs to written_.
    KeepHistory();
    group_.Discard();
    capacity_.TrackWrites(false);
    // The transfer is given a plain pointer to the held card, so it must let go of it before hold_
    // is destroyed.
    transfer_.UseCard(nullptr);
    hold_.reset();
    found_ = PathStore();
    // outcome_ is a member, so without the move its lists would be copied.
    return std::move(outcome_);
}

// Takes hold of the destination for the whole run. Refusals leave here as RunRefused, before
// anything on the card is touched.
void ShuffleCopyRun::CheckDestination() {
    auto& view = context_.view;
    try {
        hold_ = context_.api.HoldDestination(view.DestinationFolderText());
    } catch (const DestinationRefused& refused) {
        throw RunRefused(refused.what());
    }
    transfer_.UseCard(hold_.get());
    // Index 0 means the old songs are deleted. If the destination lies in the source, that would
    // delete the very songs to be copied; with the old songs kept, the same layout is allowed.
    if (view.ProcessOnMemoryIndex() == 0 &&
        context_.api.IsSameOrInside(view.DestinationFolderText(), view.SourceFolderText())) {
        throw RunRefused(kInsideSource);
    }
}

// The numbered folders are known once the survey is done, so this can't be part of
// CheckDestination. It still has to come before DeleteAll.
void ShuffleCopyRun::CheckSourceOutsideNumberedFolders() {
    for (const auto& numbered : survey_.NumberedFolders()) {
        if (context_.api.IsSameOrInside(context_.view.SourceFolderText(), numbered)) {
            throw RunRefused(kSourceInNumberedFolder);
        }
    }
}

// Goes through the steps of a run in an order that puts every check it can make before the first
// deletion. Returning Stopped leaves the closing work to CopyAll.
RunOutcome::End ShuffleCopyRun::Run() {
    using End = RunOutcome::End;
    auto& view = context_.view;
    auto& stop = context_.stop;
    CheckDestination();
    const RunOptions options = view.Options();
    windowsNameRules_ = context_.api.KeepsWindowsNameRules(DriveRoot(view.DestinationFolderText()));
    // Card-safe names apply where the card's file system keeps Windows name rules; elsewhere the
    // option has no effect. ASCII-only names don't depend on the card.
    naming_ = CardNaming{.safeNames = options.safeNames && windowsNameRules_, .asciiOnly = options.asciiNames};

    // The source is scanned first: nothing on the card is deleted for a source
    // that cannot be read or holds no music.
    scan_.GetFiles(view.SourceFolderText(), found_);
    outcome_.unnamable = scan_.Unnamable();
    for (const auto& path : outcome_.unnamable) view.SongSkipped(path, "a backslash in its name");
    // Tested before the count, so a scan stopped before it found a song isn't reported as a source
    // without music.
    if (stop.raised) return End::Stopped;
    if (found_.Count() == 0) throw RunFailure(kNoMusic);
    view.SongsFound(found_.Count());
    exclusions_.clear();
    for (const auto& pattern : PrepareExclusions(view.ExclusionText(), view.SourceFolderText())) {
        exclusions_.emplace_back(pattern);
    }

    KeyedList destinationNames;
    survey_.Survey(*hold_, destinationNames);
    if (stop.raised) return End::Stopped;
    if (options.songsPerFolder > 0) CheckSourceOutsideNumberedFolders();
    // Must stay ahead of DeleteAll: a run that could copy nothing then fails while the old songs
    // are still on the card.
    CheckSomethingToCopy();
    outcome_.deleted = survey_.DeleteAll(*hold_);
    outcome_.emptySongs = survey_.EmptySongs();
    if (stop.raised) return End::Stopped;
    // Read after the deletion; the playlist and the numbered folders build on these songs.
    keptSongs_ = survey_.KeptSongs();

    destinationFolder_ = WithTrailingBackslash(view.DestinationFolderText());
    Pools pools = FillPools(found_, destinationNames, naming_, outcome_.sameNames);
    for (const auto& path : outcome_.sameNames) view.SongSkipped(path, "another song of the same name");
    if (options.songsPerFolder > 0) PrepareNumberedFolders();
    // Without a history object the option does nothing and staleNames stays empty.
    if (options.freshSongs && history_) PrepareFreshSongs(pools);
    capacity_.TrackWrites(true);
    capacity_.ShowFreeSpace();

    // Names the card lacks go first: songs it never had, then songs it had
    // in an earlier fill; then the names it has.
    for (DrawPool* pool : {&pools.newNames, &pools.staleNames}) {
        // A song drawn here also leaves allNames, so the last round doesn't draw it a second time.
        if (const auto end = DrawEvery(*pool, kCopyingNew, &pools.allNames)) return *end;
    }
    capacity_.ShowFreeSpace();
    // What is left in allNames by now are the songs whose names were on the card after the survey.
    if (const auto end = DrawEvery(pools.allNames, kCopyingKnown, nullptr)) return *end;
    view.SetStatus("");
    // A stop raised during the very last song leaves the pools empty, but the run still counts as
    // stopped.
    return stop.raised ? End::Stopped : End::Completed;
}

// Looks for the two cases in which deleting the old songs would leave the user with an emptier
// card and nothing new on it.
void ShuffleCopyRun::CheckSomethingToCopy() {
    bool drawable = false;
    // One song that no pattern excludes is enough, so the loop ends at the first.
    for (std::uint32_t index = 0; index < found_.Count() && !drawable; ++index) {
        drawable = !IsExcluded(std::string(found_.At(index)));
    }
    if (!drawable) throw RunFailure(kAllExcluded);
    const std::int64_t margin = context_.view.Options().keepFreeMB;
    // The room is reckoned ahead for runs that delete. With the old songs kept nothing is lost by
    // starting, and Draw ends the run when there is no room.
    if (margin == 0 || context_.view.ProcessOnMemoryIndex() != 0) return;
    const double room = capacity_.GetFreeSpaceMB() + static_cast<double>(survey_.BytesToDelete()) / kMegabyte;
    // With 100 MB free and 300 MB of songs to delete, room is 400, so a margin of 500 fails. A
    // margin of exactly 400 fails too, as no byte would be left for songs.
    if (static_cast<double>(margin) >= room) {
        throw RunFailure("The card is to keep " + std::to_string(margin) + " MB free, but it will have only " +
                         std::to_string(static_cast<std::int64_t>(room)) +
                         " MB once its songs are deleted, so no song could be copied. Lower the room kept free in "
                         "Tool > Options.");
    }
}

// Draws until the pool is empty and then returns nothing, which tells Run to go on with the next
// pool. A full card ends the run as completed. A song leaves the pool whether it was copied or
// skipped, so the loop takes at most as many turns as the pool has songs.
std::optional<RunOutcome::End> ShuffleCopyRun::DrawEvery(DrawPool& pool, const char* statusText, DrawPool* alsoIn) {
    while (pool.Count() > 0) {
        std::uint32_t drawn = 0;
        const auto outcome = Draw(pool, statusText, drawn);
        if (outcome == DrawOutcome::Stopped) return RunOutcome::End::Stopped;
        if (outcome == DrawOutcome::Full) return RunOutcome::End::Completed;
        // The pools share the path's index, so the other pool drops it without a search.
        if (alsoIn) alsoIn->Remove(drawn);
        pool.Remove(drawn);
        context_.view.Yield();
    }
    return std::nullopt;
}

// Moves songs that an earlier fill put on this card from newNames to staleNames, which Run draws
// from later.
void ShuffleCopyRun::PrepareFreshSongs(Pools& pools) {
    const std::string destination = context_.view.DestinationFolderText();
    historyKey_ = CopyHistoryKey(context_.api.VolumeIdentity(DriveRoot(destination)), destination);
    // A card that gives no key has no memory: the pools stay as they are, and KeepHistory does
    // nothing either.
    if (historyKey_.empty()) return;
    copiedBefore_ = history_->Copied(historyKey_);
    bool freshLeft = false;
    // Walks the indexes of found_ and not the pool, since the pool changes inside the loop.
    for (std::uint32_t index = 0; index < found_.Count(); ++index) {
        if (!pools.newNames.Contains(index)) continue;
        const std::string path(found_.At(index));
        if (copiedBefore_.contains(path)) {
            pools.newNames.Remove(index);
            pools.staleNames.Insert(index);
        } else if (!IsExcluded(path)) {
            freshLeft = true;
        }
    }
    if (freshLeft || copiedBefore_.empty()) return;
    // Every song the card could take has been on it: the memory starts over.
    copiedBefore_.clear();
    // Undoes the moves above. If A and B were copied before and C is excluded, no fresh song is
    // left, so A and B become new again.
    for (std::uint32_t index = 0; index < found_.Count(); ++index) {
        if (!pools.staleNames.Contains(index)) continue;
        pools.staleNames.Remove(index);
        pools.newNames.Insert(index);
    }
}

// Stores the earlier songs together with this run's. If the memory was started over, that is this
// run's songs alone. A run that put nothing on the card leaves the stored memory untouched. A key
// is set only when history_ exists, so the pointer needs no test of its own.
void ShuffleCopyRun::KeepHistory() {
    if (historyKey_.empty() || written_.empty()) return;
    for (const auto& copy : written_) copiedBefore_.insert(copy.first);
    try {
        history_->Keep(historyKey_, copiedBefore_);
    } catch (const std::exception& error) {
        // Only the next fill's order suffers; the songs on the card are whole.
        outcome_.historyFailure = error.what();
    }
}

// Draws one song and deals with it completely. The song's index goes back through drawn, and
// DrawEvery takes it out of the pools. The order of the tests decides under which reason a skipped
// song is counted: exclusion comes first, then names, then room.
ShuffleCopyRun::DrawOutcome ShuffleCopyRun::Draw(const DrawPool& pool, const char* statusText, std::uint32_t& drawn) {
    auto& view = context_.view;
    if (context_.stop.raised) return DrawOutcome::Stopped;
    // Checked before each song, so a card that was pulled out ends the run instead of making song
    // after song fail.
    VerifyDestination();
    random_.Randomize();
    drawn = pool.IndexAt(RandomDraw::Position(pool.Count(), random_.Rnd()));
    const std::string path(found_.At(drawn));
    if (filler_ && filler_->Current() == 0) return DrawOutcome::Full;  // all 999 folders are full
    if (IsExcluded(path)) {
        ++outcome_.excluded;
        // Applies when card-safe names are off but the card keeps Windows name rules. If the
        // card-safe form differs from the name the song would take, as it should for a name with a
        // question mark, the song is recorded as failed.
        view.SongSkipped(path, "excluded by a pattern");
    } else if (!naming_.safeNames && windowsNameRules_ &&
               CardName(GetFileName(path), {.safeNames = true, .asciiOnly = naming_.asciiOnly}) !=
                   CardName(GetFileName(path), naming_)) {
        // Tested here, before a byte is written: some drivers alter such a name rather than refuse it.
        CopyFailed(path, "the card's file system does not take this name; card-safe names in Tool > Options would");
    } else if (filler_ && namesOnCard_.contains(FoldCase(CardName(GetFileName(path), naming_)))) {
        // In another numbered folder than the one being filled.
        ++outcome_.namesakes;
        view.SongSkipped(path, "a song of that name is on the card");
    } else {
        const std::string target = TargetOf(path);
        const CopyCheck check = capacity_.CheckCopy(path, target);
        if (check.verdict == CopyCheck::Verdict::Fits) {
            CopyDrawn(path, target, check.bytes, statusText);
        } else {
            CountRefusal(path, check);
        }
    }
    view.RepaintStatus();
    view.Yield();
    // CopyDrawn sets this text when the folder takes no more files.
    if (!outcome_.folderFull.empty()) return DrawOutcome::Full;
    // The usable space can reach zero while a small song might still seem to fit; the run ends
    // here and doesn't try the remaining songs one by one.
    if (capacity_.UsableFreeSpaceMB() == 0) {
        // A card that is gone has no free space either; that is no full card.
        VerifyDestination();
        return context_.stop.raised ? DrawOutcome::Stopped : DrawOutcome::Full;
    }
    view.SetStatus(kProcessing);
    return DrawOutcome::Continue;
}

// Turns any file error of the held card into the end of the run, with the system's reason on a
// second line.
void ShuffleCopyRun::VerifyDestination() {
    try {
        hold_->Verify();
    } catch (const FileError& error) {
        throw RunFailure(std::string(kDestinationFailed) + "\r\n" + error.what());
    }
}

// Files a song that CheckCopy turned down under its reason. Failed is the one verdict that needs a
// closer look: a fault of the source may end the run through SourceFailed, while another fault
// costs this song alone.
void ShuffleCopyRun::CountRefusal(const std::string& path, const CopyCheck& check) {
    auto& view = context_.view;
    switch (check.verdict) {
        case CopyCheck::Verdict::NoRoom: ++outcome_.noRoom; return view.SongSkipped(path, "no room left on the card");
        case CopyCheck::Verdict::Namesake:
            ++outcome_.namesakes;
            return view.SongSkipped(path, "a song of that name is on the card");
        case CopyCheck::Verdict::TooLarge:
            outcome_.tooLarge.push_back(path);
            return view.SongSkipped(path, "too large for a FAT32 card");
        case CopyCheck::Verdict::Fits: return;
        case CopyCheck::Verdict::Failed: break;
    }
    if (check.sourceFailed) return SourceFailed(path, check.sourceError, check.reason);
    CopyFailed(path, check.reason);
}

// Records one song's failure and lets the run go on.
void ShuffleCopyRun::CopyFailed(const std::string& path, const std::string& reason) {
    outcome_.failedCopies.push_back({path, reason});
    context_.view.SongSkipped(path, reason);
}

// Called once a copy has its final name, whether at once or with its group, so copied never counts
// a waiting song.
void ShuffleCopyRun::CopyInPlace(const Copy& copy) {
    ++outcome_.copied;
    written_.emplace_back(copy.source, copy.target.substr(destinationFolder_.size()));
    context_.view.SongCopied(copy.source, copy.target, copy.bytes);
}

// Tells the filler how many songs each numbered folder already holds, so that it can go on from
// there, and collects the names on the card for Draw.
void ShuffleCopyRun::PrepareNumberedFolders() {
    std::map<int, std::int64_t> songs;
    for (const auto& kept : keptSongs_) {
        namesOnCard_.insert(FoldCase(GetFileName(kept)));
        const auto slash = kept.find('\\');
        // The kept songs' paths are relative to the destination: 003\Song.mp3 adds one to folder
        // 3. A song without a folder counts for its name alone. The part before the backslash has
        // to begin with a number, since std::stoi throws otherwise.
        if (slash != std::string::npos) ++songs[std::stoi(kept.substr(0, slash))];
    }
    filler_.emplace(context_.view.Options().songsPerFolder, std::move(songs));
}

// The folder is the one being filled at this moment, so the result holds for the current draw
// only. Draw has already made sure that Current isn't 0.
std::string ShuffleCopyRun::TargetOf(const std::string& path) const {
    const std::string name = CardName(GetFileName(path), naming_);
    if (!filler_) return destinationFolder_ + name;
    return destinationFolder_ + NumberedFolderName(filler_->Current()) + "\\" + name;
}

// Called just before a copy, so a folder isn't made for a song that is skipped. A folder that
// can't be made ends the run, since the songs after this one would need it too.
void ShuffleCopyRun::MakeFolderOf(const std::string& target) {
    // Takes off the file name and the backslash before it: E:\Music\003\Song.mp3 gives
    // E:\Music\003.
    const std::string folder = target.substr(0, target.size() - GetFileName(target).size() - 1);
    try {
        hold_->MakeFolder(folder);
    } catch (const DestinationRefused& refused) {
        throw RunFailure(refused.what());
    } catch (const FileError& error) {
        throw RunFailure(std::string(kDestinationFailed) + "\r\n" + error.what());
    }
}

// Copies one song that CheckCopy found to fit, and sorts what can go wrong into three kinds: the
// song is skipped, the run ends early as completed, or the run fails.
void ShuffleCopyRun::CopyDrawn(const std::string& path, const std::string& destination, std::int64_t bytes,
                               const char* statusText) {
    auto& view = context_.view;
    view.SetStatus(std::string(statusText) + "\r\n" + path);
    view.RepaintStatus();
    view.Yield();
    try {
        if (filler_) MakeFolderOf(destination);
        // CheckCopy has just found no file of this name on the card.
        const auto copied = transfer_.CopyOneFile(path, destination, FileTransfer::Target::FoundAbsent);
        if (copied != FileTransfer::Copied::No) {
            // A song that could be read shows that the source still works, so the count of read
            // errors starts again.
            sourceReadErrorsInARow_ = 0;
            // Waiting copies are counted as well. They have no name on the card yet, but later
            // draws must not overfill the folder or take the same name.
            if (filler_) {
                filler_->Added();
                namesOnCard_.insert(FoldCase(GetFileName(destination)));
            }
        }
        if (copied == FileTransfer::Copied::InPlace) {
            lastCopy_ = destination;
            CopyInPlace({path, destination, bytes});
        } else if (copied == FileTransfer::Copied::Waiting) {
            // CommitWaiting matches this list to the group's results by position, so a copy has to
            // be added here in the order it joined the group.
            waiting_.push_back({path, destination, bytes});
        }
        if (group_.Full()) CommitWaiting();
    } catch (const FolderFull& full) {
        // As on a full card: the run ends here, and says why.
        outcome_.folderFull = full.what();
    } catch (const FileError& error) {
        if (error.onSource) {
            SourceFailed(path, error.errorNumber, error.what());
        } else if (error.perFile) {
            // A name the card refuses or no room after rounding costs this file only.
            CopyFailed(path, error.what());
        } else {
            throw RunFailure(std::string(kDestinationFailed) + "\r\n" + error.what());
        }
    } catch (const ScriptingError& error) {
        // The file-system object's route refused this one file.
        CopyFailed(path, error.what());
    } catch (const DestinationRefused& refused) {
        // A folder on the way was swapped for a link or another disk's folder.
        throw RunFailure(refused.what());
    }
    // Reached after a skipped song too, since even a failed copy may have changed the free space.
    // The cached figure is dropped before it is shown again.
    capacity_.Invalidate();
    capacity_.ShowFreeSpace();
}

// Decides whether a read failure concerns one song or the whole source.
void ShuffleCopyRun::SourceFailed(const std::string& path, int error, const std::string& reason) {
    // One vanished or unreadable song is skipped; a source disk that is gone ends the run.
    if (MeansSourceDiskGone(error) || !SourceStillThere()) {
        throw RunFailure(std::string(kSourceUnreadable) + "\r\n" + reason);
    }
    // The first and second EIO in a row skip their songs, the third ends the run. Another kind of
    // source error resets the count below, just as a successful copy does.
    if (error == EIO && ++sourceReadErrorsInARow_ >= kSourceReadErrorLimit) {
        throw RunFailure(std::string(kSourceUnreadable) + "\r\n" + reason);
    }
    if (error != EIO) sourceReadErrorsInARow_ = 0;
    CopyFailed(path, reason);
}

// Comparing the device matters because the folder of an unmounted disk can still exist as an empty
// mount point on another disk. Any error while looking counts as gone.
bool ShuffleCopyRun::SourceStillThere() {
    try {
        const auto folder = context_.fso.GetFolder(WithTrailingBackslash(context_.view.SourceFolderText()));
        return folder->Identity().device == scan_.TopFolder().device;
    } catch (const std::exception&) {
        return false;
    }
}

bool ShuffleCopyRun::IsExcluded(const std::string& path) const {
    if (exclusions_.empty()) return false;
    // The path is decoded once and then tried against each pattern.
    const auto decoded = DecodeForMatch(path);
    for (const auto& pattern : exclusions_) {
        if (pattern.Matches(decoded)) return true;
    }
    return false;
}

// Gives the waiting copies their names and records what became of each. Called when the group is
// full, and once more at the end of the run for the rest.
void ShuffleCopyRun::CommitWaiting() {
    CopyComparer comparer(context_.api);
    CommitGroup::ReadBack readBack;
    // Without the verify option readBack stays empty. The lambda refers to comparer, which lives
    // until this function returns.
    if (context_.view.Options().verify) {
        readBack = [&comparer](ByteFile& copy, const std::string& source) {
            return comparer.HoldsTheSameBytes(copy, source);
        };
    }
    auto result = group_.Commit(readBack);
    // The list is emptied before a card failure can be thrown below, so the flush in CopyAll
    // doesn't count these songs twice.
    std::vector<Copy> waiting = std::exchange(waiting_, {});
    for (std::size_t i = 0; i < result.placed.size() && i < waiting.size(); ++i) {
        // placed[i] belongs to the i-th waiting copy.
        if (result.placed[i]) CopyInPlace(waiting[i]);
    }
    for (auto& failure : result.failures) {
        if (failure.errorNumber == EEXIST) {
            // Something else took the name meanwhile; the copy is gone, the card's file stays.
            ++outcome_.nameTaken;
            context_.view.SongSkipped(failure.source, "the name is taken on the card");
        } else {
            CopyFailed(failure.source, failure.reason);
        }
    }
    // Empty when no copy got its name; the earlier value then stays for the final flush.
    if (!result.lastCommitted.empty()) lastCopy_ = result.lastCommitted;
    // Thrown last, so the songs that did get their names are counted even though the card failed
    // on a later one.
    if (result.cardFailure) throw RunFailure(std::string(kDestinationFailed) + "\r\n" + *result.cardFailure);
}

// The order matters: the last songs get their names, then the playlist can list them, and the
// flush to disk covers both.
void ShuffleCopyRun::FlushCopies() {
    CommitWaiting();
    // If no song came or went, the playlist on the card is left alone.
    const bool changed = outcome_.copied > 0 || outcome_.deleted > 0;
    if (outcome_.end != RunOutcome::End::Failed && changed && context_.view.Options().playlist) WritePlaylist();
    // hold_ is empty when the destination was refused, and then there is nothing to flush.
    if (hold_) hold_->FlushToDisk(lastCopy_);
}

void ShuffleCopyRun::WritePlaylist() {
    std::vector<std::string> written;
    written.reserve(written_.size());
    for (const auto& copy : written_) written.push_back(copy.second);
    const std::string path = destinationFolder_ + kPlaylistName;
    // The playlist is the run's own file: the old one goes, whatever replaces it.
    hold_->DeleteFileA(path);
    // With no song on the card there is nothing to list, so the old playlist is gone and no new
    // one is written.
    if (keptSongs_.empty() && written.empty()) return;
    // Songs kept from before come first, then this run's in the order they got their names.
    // PlaylistText is also given the list for the songs it has to leave out.
    const std::string text = PlaylistText(keptSongs_, written, outcome_.notInPlaylist);
    try {
        // Written whole under a temporary name and then put in place, like every copy.
        PendingFile playlist(*hold_, path);
        playlist.File().WriteAt(0, std::as_bytes(std::span(text)));
        playlist.File().GrantPermissions(0666);
        playlist.Commit();
        // The playlist is now the last file written, so the flush is given its path.
        lastCopy_ = path;
    } catch (const FileError& error) {
        // A refusal of this one file is recorded like a failed copy and the run keeps its result.
        // Other errors go up to CopyAll, which reports that the files could not be written.
        if (!error.perFile) throw;
        outcome_.failedCopies.push_back({path, error.what()});
    }
}

}  // namespace velbrook
