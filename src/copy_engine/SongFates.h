#pragma once

#include <functional>
#include <string>

#include "copy_engine/Capacity.h"
#include "copy_engine/RunLedger.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/RunView.h"
#include "copy_engine/SourceHealth.h"
#include "platform/Converter.h"
#include "platform/FileError.h"

namespace velbrook {

// What became of each song a fill drew: counted once in the run's outcome
// and told once to the view, in the same words for every route to the card.
class SongFates {
public:
    // `sourceStillThere` asks whether the source folder is still on its disk.
    SongFates(RunOutcome& outcome, RunView& view, std::function<bool()> sourceStillThere)
        : outcome_(outcome), view_(view), sourceStillThere_(std::move(sourceStillThere)) {}

    void Excluded(const std::string& path);
    // The card's file system would not take the song's name.
    void NameRefused(const std::string& path);
    // A song of that name is on the card.
    void Namesake(const std::string& path);
    void NoRoom(const std::string& path);
    void NoRoomForAlbum(const std::string& path);
    // The song's name on the card is the name this run gave another song.
    void CardNameTaken(const std::string& path);
    // Something that is no song of the run's took the name meanwhile.
    void NameTaken(const std::string& path);
    // One song not copied, and why.
    void Failed(const std::string& path, const std::string& reason);
    // What CheckCopy refused; `nameGiven`: this run gave the target's name to another song.
    void Refused(const std::string& path, const CopyCheck& check, bool nameGiven);
    // A song could not be read: skipped, unless the source itself failed (RunFailure).
    void SourceFailed(const std::string& path, const FileError& error);
    // A song was read whole.
    void SongRead() { source_.SongRead(); }
    // A song was measured and its copy leveled, or why not.
    void Leveled(const std::string& path, const ConvertedSong::Level& level);
    // A copy is in place under its name on the card.
    void Copied(const RunLedger::Copy& copy);

private:
    RunOutcome& outcome_;
    RunView& view_;
    std::function<bool()> sourceStillThere_;
    SourceHealth source_;
};

}  // namespace velbrook
