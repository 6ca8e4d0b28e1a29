#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/PathMap.h"

namespace velbrook {

// A playlist whose songs go on the card first, in its order: its name (the
// file's, without its extension) and its entries as path texts.
struct PinnedPlaylist {
    std::string name;
    std::vector<std::string> songs;
    // Entries no drive holds, as the playlist writes them.
    std::vector<std::string> unplaced;

    bool operator==(const PinnedPlaylist&) const = default;
};

// The playlist at `hostPath`, of text `text`: M3U and M3U8 (one entry a
// line, "#" lines aside) or PLS ("FileN=" entries, by N). An entry may be
// relative to the playlist's folder, an absolute host path, a file:// URL or
// Windows-style ("E:\Music\a.mp3"); an M3U that is not UTF-8 is read as Latin-1.
PinnedPlaylist ParsePinnedPlaylist(const std::string& hostPath, std::string_view text, const PathMap& paths);

}  // namespace velbrook
