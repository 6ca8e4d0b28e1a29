#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/KeyedList.h"
#include "common/PathStore.h"
#include "common/Wildcard.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/CardName.h"
#include "copy_engine/DestinationSurvey.h"
#include "copy_engine/DrawPool.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/NumberedFolders.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/SourceScan.h"
#include "platform/CopyHistory.h"

namespace velbrook {

// One whole run: hold the destination, scan the source, survey the
// destination, then draw files at random, new names first, until the pools
// are used up or the disk is full. The source is known to hold music before
// anything on the card is deleted. The window performs the finishing action
// when the outcome says the run completed.
class ShuffleCopyRun {
public:
    ShuffleCopyRun(EngineContext& context, Capacity& capacity, FileTransfer& transfer, CommitGroup& group,
                   RandomDraw& random);

    RunOutcome CopyAll();

    // Where the run remembers what it copied to each card; none, no memory.
    void UseHistory(CopyHistory* history) { history_ = history; }

    static bool CollectionHasKey(const KeyedList& list, const std::string& key);
    // The prepared exclusion patterns for an exclusion text and source folder;
    // the source folder's own wildcard characters stand for themselves.
    static std::vector<std::string> PrepareExclusions(const std::string& exclusionText,
                                                      const std::string& sourceFolder);

private:
    enum class DrawOutcome { Continue, Full, Stopped };

    // Every found path is in allNames once (paths equal apart from letter case
    // count as one); newNames holds those whose names the destination lacks.
    struct Pools {
        DrawPool newNames;
        DrawPool allNames;
        // New names of songs this card had in an earlier fill (fresh songs).
        DrawPool staleNames;
    };

    // Songs whose paths equal an earlier one's apart from letter case go to `sameNames`.
    static Pools FillPools(const PathStore& found, const KeyedList& destinationNames, CardNaming naming,
                           std::vector<std::string>& sameNames);
    // The run up to its end; throws RunFailure when the run itself fails.
    RunOutcome::End Run();
    void CheckDestination();
    // Before anything on the card is deleted: at least one song may be drawn,
    // and the room kept free leaves room for songs. Throws RunFailure.
    void CheckSomethingToCopy();
    // Songs go into the destination's numbered folders and may be deleted from them.
    void CheckSourceOutsideNumberedFolders();
    // With songs in numbered folders: the filler over the folders' songs, and the names on the card.
    void PrepareNumberedFolders();
    // Makes the numbered folder of a target, through the hold, when it is not there yet.
    void MakeFolderOf(const std::string& target);
    void VerifyDestination();
    DrawOutcome Draw(const DrawPool& pool, const char* statusText, std::uint32_t& drawn);
    // Draws until the pool is empty; the run's end when it ended on the way.
    std::optional<RunOutcome::End> DrawEvery(DrawPool& pool, const char* statusText, DrawPool* alsoIn);
    // Moves the new names this card had before to the stale pool, or starts the memory over.
    void PrepareFreshSongs(Pools& pools);
    // Adds this run's copies to the card's memory.
    void KeepHistory();
    // The full path text a drawn song lands as.
    std::string TargetOf(const std::string& path) const;
    void CopyDrawn(const std::string& path, const std::string& target, std::int64_t bytes, const char* statusText);
    void CountRefusal(const std::string& path, const CopyCheck& check);
    // One song not copied, for the report and the view.
    void CopyFailed(const std::string& path, const std::string& reason);
    // A copy on its way to the card: its source, its full target and its length.
    struct Copy {
        std::string source;
        std::string target;
        std::int64_t bytes;
    };
    // Counts a copy that is in place under its name and tells the view.
    void CopyInPlace(const Copy& copy);
    void SourceFailed(const std::string& path, int error, const std::string& reason);
    bool SourceStillThere();
    bool IsExcluded(const std::string& path) const;
    // Puts the waiting copies in place and counts them; throws RunFailure when the card failed.
    void CommitWaiting();
    // Every finished copy onto the card before the run reports its end.
    void FlushCopies();
    // Velbrook.m3u8 in the destination, after a run that changed the card's
    // songs; removed when no song is left.
    void WritePlaylist();

    EngineContext& context_;
    Capacity& capacity_;
    FileTransfer& transfer_;
    CommitGroup& group_;
    RandomDraw& random_;
    SourceScan scan_;
    DestinationSurvey survey_;
    std::unique_ptr<DestinationHold> hold_;
    std::string destinationFolder_;
    CardNaming naming_;
    // The card refuses what FAT and exFAT refuse.
    bool windowsNameRules_ = false;
    // Read once per run: a path is decoded once and met by every pattern.
    std::vector<WildcardPattern> exclusions_;
    PathStore found_;
    RunOutcome outcome_;
    std::string lastCopy_;
    // The destination's songs kept from earlier fills, and this run's copies
    // (source and name on the card) in the order they were written.
    std::vector<std::string> keptSongs_;
    std::vector<std::pair<std::string, std::string>> written_;
    // Copies waiting in the group to be put in place.
    std::vector<Copy> waiting_;
    // Songs in numbered folders: which folder takes the next song, and the
    // names on the card in any of them (letter case folded).
    std::optional<FolderFiller> filler_;
    std::unordered_set<std::string> namesOnCard_;
    CopyHistory* history_ = nullptr;
    std::string historyKey_;
    std::unordered_set<std::string> copiedBefore_;
    int sourceReadErrorsInARow_ = 0;
};

}  // namespace velbrook
