#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/StopFlag.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/RunOptions.h"
#include "copy_engine/ShuffleOutcome.h"
#include "copy_engine/ShuffleView.h"
#include "platform/Converter.h"
#include "platform/WindowsApi.h"

namespace velbrook {

// What a shuffle of the card was asked to do.
struct ShuffleRequest {
    std::string destination;
    // Folders of songs in the destination are albums: the folders get the
    // new order, each album's songs go in track order.
    bool albums = false;
    // By name instead of at random.
    bool sort = false;
    // Which files are songs (the formats, "._" companions).
    RunOptions options;
};

// Gives the songs already in the destination, and those in its numbered
// folders, a new order in the card's directory, which players that play in
// directory order keep; no song's data is copied. The songs of a folder are
// moved into the hidden shuffle folder and back in the new order: a FAT or
// exFAT folder then lists them in that order. Every step goes through the
// held card folder and replaces nothing; Stop takes no more songs out and
// puts back those that are out.
class CardShuffle {
public:
    CardShuffle(ShuffleView& view, StopFlag& stop, WindowsApi& api, RandomDraw& random);

    // What reads an album's track tags; none, track numbers from the names only.
    void UseConverter(Converter* converter) { converter_ = converter; }

    ShuffleOutcome ShuffleAll(const ShuffleRequest& request);

private:
    // One folder whose entries get a new order, through a folder of the shuffle folder.
    struct Reordering {
        std::string folder;  // with its trailing backslash
        std::string through;
        std::vector<std::string> order;  // names, in the new order
        std::size_t folders = 0;         // the first entries of `order` that are album folders
    };
    // A song or album folder in the shuffle folder now, and where it goes back.
    struct Out {
        std::string through;
        std::string back;
        bool folder = false;
        std::int64_t songs = 1;
    };

    void Run(const ShuffleRequest& request);
    FolderListing List(const std::string& folder);
    std::vector<std::string> SongsIn(const FolderListing& listing, const RunOptions& options) const;
    // The folders to reorder: the numbered folders and albums first, the destination last.
    std::vector<Reordering> Plan(const FolderListing& top, const ShuffleRequest& request);
    // By name, or at random.
    std::vector<std::string> Ordered(std::vector<std::string> names, bool sort);
    std::vector<std::string> Shuffled(std::vector<std::string> names);
    std::vector<std::string> InTrackOrderOf(const std::string& folder, const std::vector<std::string>& songs);
    // What the plan moves into the shuffle folder, as its record names it.
    std::vector<std::string> RecordOf(const std::vector<Reordering>& plan) const;
    void Reorder(const Reordering& folder);
    // After a failure: every song out goes back where it can.
    void Rescue();

    ShuffleView& view_;
    StopFlag& stop_;
    WindowsApi& api_;
    RandomDraw& random_;
    Converter* converter_ = nullptr;
    std::unique_ptr<DestinationHold> hold_;
    std::string folder_;
    std::string hidden_;
    ShuffleOutcome outcome_;
    // What is in the shuffle folder now, in the new order.
    std::deque<Out> out_;
    // With whole albums: each album folder's songs, by the folder's name.
    std::unordered_map<std::string, std::int64_t> albumSongs_;
};

}  // namespace velbrook
