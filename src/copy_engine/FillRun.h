#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/KeyedList.h"
#include "common/PathStore.h"
#include "copy_engine/Albums.h"
#include "copy_engine/ArtistBalance.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/CardFills.h"
#include "copy_engine/CardTargets.h"
#include "copy_engine/CardWrites.h"
#include "copy_engine/ConversionRoute.h"
#include "copy_engine/DestinationSurvey.h"
#include "copy_engine/DrawPool.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/Exclusions.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/FreshSongs.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/SongChoice.h"
#include "copy_engine/SongFates.h"
#include "copy_engine/SourceScan.h"
#include "platform/CopyHistory.h"

namespace velbrook {

// What a fill works through; each outlives the run.
struct FillServices {
    RunView& view;
    StopFlag& stop;
    WindowsApi& api;
    FileSystemObject& fso;
    RandomDraw& random;
    // Where fills remember what they copied to each card; none, no memory.
    CopyHistory* history = nullptr;
    // What converts songs to MP3; none, no conversion.
    Converter* converter = nullptr;
    // The library's tags, for a rule and for ratings; none, neither.
    SongCatalog* catalog = nullptr;
};

// One fill of the card (CopyAll), made for one run and dropped after it:
// hold the destination, scan the source, survey the destination, then draw
// files at random, new names first, until the pools are used up or the disk
// is full. The source is known to hold music before anything on the card is
// deleted. The parts that work on the card are made once the card is held.
// The front end performs the finishing action when the outcome says the run
// completed.
class FillRun {
public:
    FillRun(RunRequest request, FillServices services);
    FillRun(const FillRun&) = delete;
    FillRun& operator=(const FillRun&) = delete;

    // The run, once.
    RunOutcome CopyAll();

private:
    // Every found path is in allNames once (paths equal apart from letter case
    // count as one); newNames holds those whose names the destination lacks.
    struct Pools {
        DrawPool newNames;
        DrawPool allNames;
        // New names of songs this card had in an earlier fill (fresh songs).
        DrawPool staleNames;
    };

    // What the run found so far.
    struct RunState {
        explicit RunState(RunRequest asked) : request(std::move(asked)) {}

        const RunRequest request;
        std::unique_ptr<DestinationHold> hold;
        PathStore found;
        RunOutcome outcome;
        Exclusions exclusions;
        std::optional<CardTargets> targets;
        std::optional<FreshSongs> fresh;
        // With artists in balance: the artists of the scan (of its albums, with whole albums).
        std::optional<ArtistBalance> balance;
        // With whole albums: the albums of the scan.
        std::optional<Albums> albums;
        // With a rule or ratings weighed: which songs the draw takes, and how often.
        std::optional<SongChoice> choice;
        // The pinned playlists' songs, by their indices in the scan, in order and each once.
        std::vector<std::uint32_t> pinned;
        // The card's memory of the songs fills put there; none without a history.
        std::optional<CardFills> fills;
    };

    // Songs whose paths equal an earlier one's apart from letter case go to
    // the outcome's sameNames; with a choice, only the songs it draws go in.
    static Pools FillPools(const PathStore& found, const KeyedList& destinationNames, const CardTargets& targets,
                           RunOutcome& outcome, const SongChoice* choice);
    // Leveling by album: each song's album; none otherwise.
    ConversionRoute::AlbumOf AlbumsForLoudness() const;
    // The run up to its end; throws RunFailure when the run itself fails.
    RunOutcome::End Run();
    // Holds the destination and makes the parts that work on the card.
    void CheckDestination();
    // How songs are named and placed on this card.
    void MakeTargets();
    void Scan();
    // With a rule or ratings weighed: the songs' tags, and the choice they make.
    void ChooseSongs();
    // The pinned playlists' songs in the scan; entries that are none are told in the outcome.
    void FindPinned();
    // A refresh: of the card's songs, only the share of the oldest fills' is deleted.
    void ChooseRefreshed();
    // The card's songs, by the names songs take there.
    KeyedList SurveyCard();
    // Before anything on the card is deleted: at least one song may be drawn,
    // and the room kept free leaves room for songs. Throws RunFailure.
    void CheckSomethingToCopy();
    // Before anything is deleted: one song the run may draw, or with whole
    // albums one album, fits in the room the deletion leaves. Throws RunFailure.
    void CheckSomethingFits();
    // The songs (not excluded) of these path indices fit on the card together once its songs are deleted.
    bool FitsOnceDeleted(const std::vector<std::uint32_t>& songs);
    // Deletes the surveyed songs and counts those gone; throws RunFailure when one stays.
    void DeleteOldSongs();
    // A player that reads only some file systems gets no card of another.
    void CheckFileSystem();
    // Every numbered folder the run may fill is full: the outcome says so.
    void NoteFoldersFull();
    // The files that stay on the card and count towards the player's files in
    // all: the songs kept, and where it counts every file the others and the
    // playlists the run writes.
    std::size_t FilesKept() const;
    // Songs go into the destination's numbered folders and may be deleted from them.
    void CheckSourceOutsideNumberedFolders();
    // The pools of the draw, and what the draw works with beside them.
    Pools PrepareDraw(const KeyedList& destinationNames);
    std::optional<RunOutcome::End> Draw(Pools& pools);
    bool SourceStillThere();
    // Every finished copy onto the card before the run reports its end.
    void FlushCopies();

    EngineContext context_;
    RandomDraw& random_;
    CopyHistory* history_;
    Converter* converter_;
    SongCatalog* catalog_;
    SourceScan scan_;
    RunState run_;
    SongFates fates_;
    ConversionRoute route_;
    CommitGroup group_;
    // Made once the card is held.
    std::optional<Capacity> capacity_;
    std::optional<FileTransfer> transfer_;
    std::optional<DestinationSurvey> survey_;
    std::optional<CardWrites> writes_;
};

}  // namespace velbrook
