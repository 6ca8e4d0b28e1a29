#pragma once

#include <string>
#include <vector>

namespace velbrook {

constexpr const char* kPlaylistName = "Velbrook.m3u8";

// The text of an extended M3U playlist in UTF-8: the songs kept from earlier
// fills in name order, then the songs of this run in the order they were
// written. Each entry is a path relative to the playlist, with "/" between folders.
std::string PlaylistText(std::vector<std::string> kept, const std::vector<std::string>& written);

}  // namespace velbrook
