#pragma once

#include <cstdint>
#include <string>

#include "copy_engine/RunOptions.h"

namespace velbrook {

// The entries of "before copying" (cmbProcessOnMemory): the first deletes the
// destination's music files, the second only counts them.
enum BeforeCopying : int { kDeleteOldSongs = 0, kKeepOldSongs = 1 };

// What the copy engine sees of the window: the controls it reads and writes,
// and the message loop.
class RunView {
public:
    virtual ~RunView() = default;
    virtual std::string SourceFolderText() = 0;       // lblFolder
    virtual std::string DestinationFolderText() = 0;  // lblFolder2
    virtual std::string ExclusionText() = 0;          // txtException
    virtual int ProcessOnMemoryIndex() = 0;           // cmbProcessOnMemory, -1 for none
    virtual RunOptions Options() = 0;                 // the Options dialog's choices
    virtual void SetStatus(const std::string& text) = 0;
    virtual void RepaintStatus() = 0;
    virtual void SetFreeSpace(const std::string& text) = 0;
    // Lets the window handle pending clicks and repaints.
    virtual void Yield() = 0;

    // What happened to each song, for front ends that tell it song by song;
    // the window shows statuses instead.
    virtual void SongsFound(std::int64_t /*count*/) {}
    virtual void SongDeleted(const std::string& /*path*/) {}
    // A copy is in place under its name on the card.
    virtual void SongCopied(const std::string& /*source*/, const std::string& /*target*/, std::int64_t /*bytes*/) {}
    virtual void SongSkipped(const std::string& /*source*/, const std::string& /*reason*/) {}
};

}  // namespace velbrook
