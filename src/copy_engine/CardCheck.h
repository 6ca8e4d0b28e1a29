#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "copy_engine/PlayerProfile.h"
#include "platform/PathMap.h"
#include "platform/TagReader.h"
#include "platform/WindowsApi.h"

namespace velbrook {

// One thing on the card that the player would not play or show.
struct CardProblem {
    // The folder, as a path text; `name` is a file or folder in it, or empty for the folder itself.
    std::string folder;
    std::string name;
    // What is wrong and the limit it breaks: "holds 300 songs; the player plays at most 255 in a folder".
    std::string text;
};

// What a card check found, folder by folder in the order they were read.
struct CardCheckOutcome {
    std::string destination;
    // The card's file system as the host names it; empty when it cannot be told.
    std::string fileSystem;
    std::int64_t folders = 0;
    std::int64_t songs = 0;
    std::int64_t otherFiles = 0;
    std::int64_t playlists = 0;
    std::vector<CardProblem> problems;
    // Why the card could not be read to its end; the problems before it stand.
    std::string failure;
};

// Reads the destination folder and everything in it, as the card it is
// (whoever filled it), and finds what a player of those limits would not
// play or show: counted as such players count, songs by their names'
// formats, playlists by their entries, MP3 tags (their version, texts and
// cover art) through `tags`, or without it by their headers' version alone.
// Reads through a hold of the destination, so nothing off that card is read
// and nothing is written. Throws DestinationRefused when it cannot be held.
CardCheckOutcome CheckCard(WindowsApi& api, const std::string& destination, const PlayerLimits& limits,
                           TagReader* tags = nullptr);

// The outcome as the report's text: the counts, then the problems under their folders.
std::string FormatCardCheck(const CardCheckOutcome& outcome, const std::string& playerTitle, const PathMap* paths);

}  // namespace velbrook
