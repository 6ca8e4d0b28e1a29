#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "copy_engine/CardName.h"
#include "platform/ByteFile.h"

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

// What a player reads of playlists; 0 for no limit.
struct PlaylistCaps {
    std::size_t entries = 0;
    std::size_t bytes = 0;
    std::size_t playlists = 0;
};

// The same entries over as many playlists as the caps need, each within
// them; entries past the last playlist allowed go to `leftOut` too. The
// entries of `first` (pinned songs) come before all others, in their order.
std::vector<std::string> PlaylistTexts(std::vector<std::string> kept, const std::vector<std::string>& written,
                                       std::vector<std::string>& leftOut, PlaylistCaps caps,
                                       const std::vector<std::string>& first = {});

// A pinned playlist's copy on the card: its songs in order, within one
// playlist's caps, marked as Velbrook's own so that a later run may replace it.
std::string PinnedPlaylistText(const std::vector<std::string>& songs, std::vector<std::string>& leftOut,
                               PlaylistCaps caps);
// The file is a pinned playlist a run wrote.
bool IsPinnedPlaylist(ByteFile& file);

// "Velbrook.m3u8" for the first playlist, "Velbrook 2.m3u8" for the second,
// and so on, as the card's naming spells them ("VELBROOK_2.M3U8" in plain names).
std::string PlaylistName(std::size_t index, CardNaming naming = {});
// A name PlaylistName gives, in any naming and letter case.
bool IsPlaylistName(std::string_view name);

}  // namespace velbrook
