#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/KeyedList.h"
#include "common/PathStore.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/CardName.h"
#include "copy_engine/CardTargets.h"
#include "copy_engine/DestinationSurvey.h"
#include "copy_engine/DrawPool.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/Exclusions.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/FreshSongs.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/RunLedger.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/SourceHealth.h"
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

    // One run's state, made by CopyAll and dropped when it returns.
    struct RunState {
        explicit RunState(RunRequest asked) : request(std::move(asked)) {}

        const RunRequest request;
        std::unique_ptr<DestinationHold> hold;
        PathStore found;
        RunOutcome outcome;
        Exclusions exclusions;
        std::optional<CardTargets> targets;
        std::optional<FreshSongs> fresh;
        RunLedger ledger;
        SourceHealth source;
        // The card names this run gave its copies, letter case folded.
        std::unordered_set<std::string> namesGiven;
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
    // Makes the numbered folder of a target, through the hold, when it is not there yet.
    void MakeFolderOf(const std::string& target);
    void VerifyDestination();
    DrawOutcome Draw(const DrawPool& pool, CopyPhase phase, std::uint32_t& drawn);
    // Draws until the pool is empty; the run's end when it ended on the way.
    std::optional<RunOutcome::End> DrawEvery(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn);
    void CopyDrawn(const std::string& path, const std::string& target, std::int64_t bytes, CopyPhase phase);
    void CountRefusal(const std::string& path, const std::string& target, const CopyCheck& check);
    // One song not copied, for the report and the view.
    void CopyFailed(const std::string& path, const std::string& reason);
    // Counts a copy that is in place under its name and tells the view.
    void CopyInPlace(const RunLedger::Copy& copy);
    void SourceFailed(const std::string& path, const FileError& error);
    bool SourceStillThere();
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
    CopyHistory* history_ = nullptr;
    std::optional<RunState> run_;
};

}  // namespace velbrook
