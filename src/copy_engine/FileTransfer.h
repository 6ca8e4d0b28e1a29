#pragma once

#include <string>
#include <vector>

#include "copy_engine/CommitGroup.h"
#include "copy_engine/EngineContext.h"
#include "platform/Converter.h"

namespace velbrook {

constexpr std::int64_t kChunkBytes = 262144;
constexpr int kDeleteAttemptLimit = 1000;

// Removes a file of the computer's own (a shortcut) through the file-system
// object, trying again while it stays, as for a file another program holds open.
void DeleteFileWithRetry(EngineContext& context, const std::string& path);

// Puts one file onto a run's card and takes files away, all through the
// card's hold.
//
// Every copy takes one route, whatever its path's length or its name: it is
// written under a temporary name in the run's staging folder and waits in the
// copy group, which gives it its name only once every byte is on the disk, so
// a stopped or failed copy never leaves a truncated song. Failures are passed
// up as FileError; its scope tells the caller whether only this file is affected.
class FileTransfer {
public:
    enum class Copied { No, Waiting };

    // Copies are written in `staging` (a path text ending in a backslash, on
    // the held card) and renamed into their folders from there.
    FileTransfer(EngineContext& context, CommitGroup& group, DestinationHold& card, std::string staging)
        : context_(context), group_(group), card_(card), staging_(std::move(staging)) {}

    // No when a stop cut the copy short; Waiting when it waits in the group.
    // A file of the destination's name is never replaced: the group's
    // rename refuses it. With `tag`, the copy is that tag followed by the
    // source's bytes from the tag's audioStart.
    Copied CopyOneFile(const std::string& source, const std::string& destination, const CardTag* tag = nullptr);
    Copied CopyFileInChunks(const std::string& source, const std::string& destination, const CardTag* tag = nullptr);
    // A file on the held card; false when it was not there. Throws FileError,
    // with the system's reason, when it stays after every attempt.
    bool DeleteFromCard(const std::string& path);
    void DeleteFileQuiet(const std::string& path);

private:
    void YieldTimes(int count);
    EngineContext& context_;
    CommitGroup& group_;
    DestinationHold& card_;
    std::string staging_;
    // One chunk's room, kept from copy to copy.
    std::vector<std::byte> buffer_;
};

}  // namespace velbrook
