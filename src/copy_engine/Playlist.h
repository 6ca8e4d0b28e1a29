#pragma once

#include <string>
#include <vector>

namespace velbrook {

constexpr const char* kPlaylistName = "Velbrook.m3u8";

// The text of an extended M3U playlist in UTF-8: the songs kept from earlier
// fills in name order, then the songs of this run in the order they were
// written. Each entry is a path relative to the playlist, with "/" between
// folders, and "./" before a name that would read as a comment. A path that
// is not UTF-8 or holds a line break or other control character cannot be an
// entry: it goes to `leftOut`.
std::string PlaylistText(std::vector<std::string> kept, const std::vector<std::string>& written,
                         std::vector<std::string>& leftOut);

}  // namespace velbrook
