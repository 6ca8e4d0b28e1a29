/*
 * Records what became of songs in the run's outcome and, except for leveling, tells the view at
 * the same time, so that totals and messages agree. Refused turns a CheckCopy verdict into one of
 * these fates. Errors on the source pass through SourceFailed, which either records one failed
 * song or throws RunFailure to end the run. The outcome and the view are held by reference and
 * must outlive this object.
 */
#include "copy_engine/SongFates.h"

#include "copy_engine/RunFailure.h"

namespace velbrook {

namespace {

constexpr const char* kSourceUnreadable = "The source folder cannot be read.";

}  // namespace

void SongFates::Excluded(const std::string& path) {
    ++outcome_.excluded;
    view_.SongSkipped(path, "excluded by a pattern");
}

void SongFates::NameRefused(const std::string& path) {
    Failed(path, "the card's file system does not take this name; card-safe names in Tool > Options would");
}

void SongFates::Namesake(const std::string& path) {
    ++outcome_.namesakes;
    view_.SongSkipped(path, "a song of that name is on the card");
}

void SongFates::NoRoom(const std::string& path) {
    ++outcome_.noRoom;
    view_.SongSkipped(path, "no room left on the card");
}

void SongFates::NoRoomForAlbum(const std::string& path) {
    ++outcome_.noRoom;
    view_.SongSkipped(path, "no room left on the card for its whole album");
}

void SongFates::CardNameTaken(const std::string& path) {
    outcome_.cardNameTaken.push_back(path);
    view_.SongSkipped(path, "its name on the card is another song's");
}

void SongFates::NameTaken(const std::string& path) {
    ++outcome_.nameTaken;
    view_.SongSkipped(path, "the name is taken on the card");
}

void SongFates::Failed(const std::string& path, const std::string& reason) {
    outcome_.failedCopies.push_back({path, reason});
    view_.SongSkipped(path, reason);
}

void SongFates::Refused(const std::string& path, const CopyCheck& check, bool nameGiven) {
    switch (check.verdict) {
        case CopyCheck::Verdict::NoRoom: return NoRoom(path);
        case CopyCheck::Verdict::Namesake:
            // Another song of this run took the name: two albums' songs of one title, or
            // titles that differ only in what the card cannot show.
            return nameGiven ? CardNameTaken(path) : Namesake(path);
        case CopyCheck::Verdict::TooLarge:
            outcome_.tooLarge.push_back(path);
            return view_.SongSkipped(path, "too large for a FAT32 card");
        case CopyCheck::Verdict::Fits: return;
        case CopyCheck::Verdict::Failed: break;
    }
    // An error on the source may mean that the whole source is lost, so it is weighed there; other
    // failures count against this song alone.
    if (check.error && check.error->OnSource()) return SourceFailed(path, *check.error);
    Failed(path, check.reason);
}

void SongFates::SourceFailed(const std::string& path, const FileError& error) {
    // Three read errors in a row, with the source still there, record the first two songs as
    // failed and throw on the third, which gets no entry. A song read whole in between, or an
    // error of another cause, starts the count again.
    if (source_.SourceFailed(error, sourceStillThere_())) {
        throw RunFailure(std::string(kSourceUnreadable) + "\r\n" + error.what());
    }
    Failed(path, error.what());
}

void SongFates::Copied(const RunLedger::Copy& copy) {
    ++outcome_.copied;
    outcome_.copies.push_back({copy.source, copy.target, copy.bytes});
    view_.SongCopied(copy.source, copy.target, copy.bytes);
}

void SongFates::Leveled(const std::string& path, const ConvertedSong::Level& level) {
    outcome_.leveled.push_back({path, level.song.lufs, level.albumLufs, level.gainDb, level.inTags, level.notLeveled});
}

}  // namespace velbrook
