#pragma once

#include <string>

#include "copy_engine/PinnedPlaylist.h"
#include "copy_engine/RunOptions.h"

namespace velbrook {

// The entries of "before copying" (cmbProcessOnMemory): the first deletes the
// destination's music files, the second only counts them.
enum BeforeCopying : int { kDeleteOldSongs = 0, kKeepOldSongs = 1 };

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

    bool DeletesOldSongs() const { return beforeCopying == kDeleteOldSongs; }
};

}  // namespace velbrook
