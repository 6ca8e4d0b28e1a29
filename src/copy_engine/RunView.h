#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velbrook {

// Which songs a run is drawing: first those whose names the card lacks, then any.
enum class CopyPhase { NewToTheCard, Any };

// What the copy engine sees of the window: the message loop, and what the
// run does, as events that each front end tells in its own words (the window
// as status texts, the command line as lines or JSON).
class RunView {
public:
    virtual ~RunView() = default;
    // Lets the window handle pending clicks and repaints.
    virtual void Yield() = 0;
    // Shows the latest step at once, before the slow work it announces.
    virtual void RepaintStatus() = 0;

    // The step under way.
    virtual void SearchingFolder(const std::string& /*folder*/) {}
    virtual void SurveyingCard() {}
    // The songs' tags are read for the rule or the ratings: `known` of `songs` so far.
    virtual void ReadingTags(std::int64_t /*known*/, std::int64_t /*songs*/) {}
    virtual void DeletingSong(const std::string& /*path*/) {}
    virtual void Drawing() {}
    virtual void SongStarted(CopyPhase /*phase*/, const std::string& /*source*/) {}
    // No step is under way any more.
    virtual void StepDone() {}
    // The card's free megabytes; none when the card cannot be read.
    virtual void FreeSpace(std::optional<std::int32_t> /*megabytes*/) {}
    // The bytes songs may take on the card, once its old songs are gone: what a full fill writes.
    virtual void FillRoom(std::int64_t /*bytes*/) {}
    // Another chunk of the song under way is on the card.
    virtual void BytesWritten(std::int64_t /*bytes*/) {}

    // What happened to each song.
    virtual void SongsFound(std::int64_t /*count*/) {}
    virtual void SongDeleted(const std::string& /*path*/) {}
    // Every byte of a copy is on the card; it gets its name with its group.
    virtual void SongWritten(const std::string& /*source*/, const std::string& /*target*/, std::int64_t /*bytes*/) {}
    // A copy is in place under its name on the card.
    virtual void SongCopied(const std::string& /*source*/, const std::string& /*target*/, std::int64_t /*bytes*/) {}
    // The song's converted size is reckoned from its length (a dry run); its SongCopied follows.
    virtual void SizeEstimated(const std::string& /*source*/) {}
    virtual void SongSkipped(const std::string& /*source*/, const std::string& /*reason*/) {}
};

}  // namespace velbrook
