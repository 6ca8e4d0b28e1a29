#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/KeyedList.h"
#include "common/PathStore.h"
#include "copy_engine/Albums.h"
#include "copy_engine/ArtistBalance.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/CardName.h"
#include "copy_engine/CardTargets.h"
#include "copy_engine/ConversionQueue.h"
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
    enum class DrawOutcome { Continue, Full, Stopped };
    // How a drawn song reaches the card: as it is, converted, or not at all.
    enum class Route { Copy, Convert, Refuse };
    struct RouteFound {
        Route route = Route::Copy;
        std::string reason;  // for Refuse
    };

    // Every found path is in allNames once (paths equal apart from letter case
    // count as one); newNames holds those whose names the destination lacks.
    struct Pools {
        DrawPool newNames;
        DrawPool allNames;
        // New names of songs this card had in an earlier fill (fresh songs).
        DrawPool staleNames;
    };

    // What the run found and did so far.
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
        // The card paths this run gave its copies, letter case folded.
        std::unordered_set<std::string> namesGiven;
        std::optional<ConversionQueue> conversions;
        // With artists in balance: the artists of the scan (of its albums, with whole albums).
        std::optional<ArtistBalance> balance;
        // With whole albums: the albums of the scan.
        std::optional<Albums> albums;
        // Each drawn song's route, found once when it was drawn.
        std::unordered_map<std::string, RouteFound> routes;
        // Converted files waiting in the group: the song each was made from, and the lease that keeps it.
        std::unordered_map<std::string, std::string> convertedFrom;
        std::vector<std::shared_ptr<const void>> leases;
    };

    // Songs whose paths equal an earlier one's apart from letter case go to `sameNames`.
    static Pools FillPools(const PathStore& found, const KeyedList& destinationNames, const CardTargets& targets,
                           std::vector<std::string>& sameNames);
    // The run up to its end; throws RunFailure when the run itself fails.
    RunOutcome::End Run();
    void CheckDestination();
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
    // Songs go into the destination's numbered folders and may be deleted from them.
    void CheckSourceOutsideNumberedFolders();
    // Makes the folders of a target below the destination, through the hold, where they are not there yet.
    void MakeFoldersOf(const std::string& target);
    void VerifyDestination();
    // Draws one entry (a song, or an album) and takes it out of the pools.
    // `artists`: the pool's artists, with artists in balance.
    std::uint32_t Pick(DrawPool& pool, DrawPool* alsoIn, DrawPool* artists);
    // Draws one song; with conversion, workers start on it.
    std::uint32_t Draw(DrawPool& pool, DrawPool* alsoIn, DrawPool* artists);
    // What becomes of a drawn song.
    DrawOutcome Take(std::uint32_t drawn, CopyPhase phase);
    // Draws until the pool is empty; the run's end when it ended on the way.
    std::optional<RunOutcome::End> DrawEvery(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn);
    // The album pools in their order, drawn album by album.
    std::optional<RunOutcome::End> DrawAlbums(const Pools& songs);
    // `drawable`: the songs in the song pools (paths equal to another's apart from letter case are not).
    std::optional<RunOutcome::End> DrawEveryAlbum(DrawPool& pool, CopyPhase phase, DrawPool* alsoIn,
                                                  const DrawPool& drawable);
    // Copies an album's songs in track order when they fit on the card together, else none of them.
    DrawOutcome TakeAlbum(std::uint32_t album, CopyPhase phase, const DrawPool& drawable);
    // Path indices of an album in track order, tags read through the converter where there is one.
    std::vector<std::uint32_t> TrackOrderOf(const std::vector<std::uint32_t>& songs);
    // The end of a song's or an album's turn: the card may be full now.
    DrawOutcome AfterTake();
    // Songs drawn ahead of the one being copied: as many as can be converted meanwhile.
    std::size_t DrawnAhead() const;
    RouteFound RouteOf(const std::string& path);
    DrawOutcome CopyConverted(const std::string& path, CopyPhase phase);
    // The song's conversion, waited for; nullopt when it failed (and was counted) or the run was stopped.
    std::optional<ConvertedSong> ConversionOf(const std::string& path);
    // `readFrom` is the file whose bytes go to the card: the song, or its conversion.
    void CopyDrawn(const std::string& path, const std::string& target, std::int64_t bytes, CopyPhase phase,
                   const std::string& readFrom);
    void CountRefusal(const std::string& path, const std::string& target, const CopyCheck& check);
    // One song not copied, for the report and the view.
    void CopyFailed(const std::string& path, const std::string& reason);
    // Counts a copy that is in place under its name and tells the view.
    void CopyInPlace(const RunLedger::Copy& copy);
    void SourceFailed(const std::string& path, const FileError& error);
    bool SourceStillThere();
    // Puts the waiting copies in place and counts them; throws RunFailure when the card failed.
    void CommitWaiting();
    // The folder the copies are written in before they are renamed into theirs.
    void MakeStaging();
    void RemoveStaging();
    // Every finished copy onto the card before the run reports its end.
    void FlushCopies();
    // Velbrook.m3u8 in the destination, after a run that changed the card's
    // songs; removed when no song is left.
    void WritePlaylist();

    EngineContext context_;
    RandomDraw& random_;
    CopyHistory* history_;
    Converter* converter_;
    SourceScan scan_;
    RunState run_;
    CommitGroup group_;
    // Made once the card is held.
    std::optional<Capacity> capacity_;
    std::optional<FileTransfer> transfer_;
    std::optional<DestinationSurvey> survey_;
};

}  // namespace velbrook
