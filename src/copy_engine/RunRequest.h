#pragma once

#include <string>

#include "copy_engine/PinnedPlaylist.h"
#include "copy_engine/RunOptions.h"

namespace velbrook {

// The entries of "before copying" (cmbProcessOnMemory): the first deletes the
// destination's music files, the second only counts them, the third deletes
// a share of the songs fills put there (RunOptions::refreshPercent), oldest first.
enum BeforeCopying : int { kDeleteOldSongs = 0, kKeepOldSongs = 1, kRefreshOldSongs = 2 };

// What a run is asked to do: the window's controls, or the command line's
// arguments, as they stand at Start. The controls cannot change while a run
// is under way, so a run reads them once.
struct RunRequest {
    std::string source;                  // lblFolder
    std::string destination;             // lblFolder2
    std::string exclusions;              // txtException
    int beforeCopying = kKeepOldSongs;   // cmbProcessOnMemory, -1 for none
    RunOptions options;                  // the Options dialog's choices
    std::string rule;                    // only songs whose tags meet it (a SongQuery's text); empty, all
    std::vector<PinnedPlaylist> pinned;  // their songs go first, in order

    // Songs of the destination's are deleted: all of them, or with a refresh a share.
    bool DeletesOldSongs() const { return beforeCopying == kDeleteOldSongs || RefreshesOldSongs(); }
    bool RefreshesOldSongs() const { return beforeCopying == kRefreshOldSongs; }
};

}  // namespace velbrook
