#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "copy_engine/PinnedPlaylist.h"
#include "platform/PathMap.h"
#include "settings/Settings.h"

namespace velbrook {

// A pinned playlist that cannot be read: the text is for the user.
struct PinnedPlaylistUnreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The pinned playlists' files as stored, one host path a line.
std::vector<std::string> StoredPins(Settings& settings);
void StorePins(Settings& settings, const std::vector<std::string>& files);

// Reads each playlist (a host path, or a drive-letter text); throws
// PinnedPlaylistUnreadable, naming the file, when one cannot be read.
std::vector<PinnedPlaylist> ReadPinnedPlaylists(const std::vector<std::string>& files, const PathMap& paths);

}  // namespace velbrook
