#pragma once

#include <string>
#include <vector>

#include "copy_engine/CommitGroup.h"
#include "copy_engine/EngineContext.h"

namespace velbrook {

constexpr std::int64_t kChunkBytes = 262144;
constexpr std::size_t kShortPathBytes = 255;
constexpr int kDeleteAttemptLimit = 1000;

// Puts one file onto the destination and takes files away.
//
// Either route writes the copy under a temporary name beside its destination
// and gives it its name only once every byte is on the disk, so a stopped or
// failed copy never leaves a truncated song: the file-system object's route
// at once, the chunked route together with the other copies of its group.
// While a run holds the card, the chunked route and every deletion go
// through the hold. Failures are passed up as FileError; its scope tells the
// caller whether only this file is affected.
class FileTransfer {
public:
    enum class Copied { No, Waiting, InPlace };
    // Whether the caller has just found that no file of the destination's name is there.
    enum class Target { MayExist, FoundAbsent };

    FileTransfer(EngineContext& context, CommitGroup& group) : context_(context), group_(group) {}

    // The card a run holds, or none between runs.
    void UseCard(DestinationHold* card) { card_ = card; }
    // Copies are written in `folder` (a path text ending in a backslash, on the held card) and
    // renamed into their folders from there; empty, beside their destinations.
    void UseStaging(std::string folder) { staging_ = std::move(folder); }

    // No when a stop cut the copy short; Waiting when it waits in the group.
    Copied CopyOneFile(const std::string& source, const std::string& destination, Target target = Target::MayExist);
    Copied CopyFileInChunks(const std::string& source, const std::string& destination);
    bool IsFileFound(const std::string& path);
    bool IsPathShort(const std::string& path);
    void DeleteFileWithRetry(const std::string& path);
    void DeleteFileQuiet(const std::string& path);

private:
    void YieldTimes(int count);
    FilePlacement& Placement() { return card_ ? static_cast<FilePlacement&>(*card_) : context_.api; }

    EngineContext& context_;
    CommitGroup& group_;
    DestinationHold* card_ = nullptr;
    std::string staging_;
    // One chunk's room, kept from copy to copy.
    std::vector<std::byte> buffer_;
};

}  // namespace velbrook
