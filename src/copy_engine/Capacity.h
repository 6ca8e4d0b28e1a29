#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "copy_engine/CardNames.h"
#include "copy_engine/CommitGroup.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/RunRequest.h"
#include "platform/FileError.h"

namespace velbrook {

// What CheckCopy found for one source file.
struct CopyCheck {
    enum class Verdict { Fits, NoRoom, Namesake, TooLarge, Failed };

    static CopyCheck Is(Verdict verdict) { return {verdict, {}, {}, 0}; }

    Verdict verdict = Verdict::Failed;
    // For Failed: why, and the failure of file access behind it, where there was one.
    std::string reason;
    std::optional<FileError> error;
    // For Fits: the source's length, measured for the room check.
    std::int64_t bytes = 0;
};

// The card's free space as the window's box shows it between runs: whole
// megabytes (half to even), 0 when the destination is not on a removable
// drive; none when its card cannot be read.
std::optional<std::int32_t> CardFreeSpaceMB(WindowsApi& api, const std::string& destination);

// How much room a run's destination drive has, and whether one more file
// fits, beside the room the run keeps free. Every call asks the drive afresh
// until the run tracks its writes; then one measurement serves, less the
// clusters of what the run wrote since, until the estimate comes near what a
// question needs: from there on the drive is measured again.
class Capacity {
public:
    Capacity(EngineContext& context, const CommitGroup& group, const RunRequest& request)
        : context_(context), group_(group), request_(request) {}

    // From now on, one measurement serves the questions, less what the run writes, as above.
    void TrackWrites();
    // The run wrote to the drive: the next question measures it again.
    void Invalidate();
    // The run put a file of `bytes` on the drive: counted against the last measurement.
    void Wrote(std::int64_t bytes);
    // From now on the names on the card are listed through the run's hold
    // (`foldsCase` as the card compares them), not looked up one by one.
    void ListNamesThrough(DestinationHold& hold, bool foldsCase) { names_.emplace(hold, foldsCase); }
    // The run gave a file on the card this name (a full path text).
    void Placed(const std::string& path) {
        if (names_) names_->Placed(path);
    }

    // Whole free megabytes (half to even); 0 when not removable or on any failure.
    std::int32_t GetFreeSpaceMB();
    // The largest file the destination's card holds; 0 for no limit. Asked
    // once while a run tracks its writes.
    std::int64_t LargestFile();
    // GetFreeSpaceMB less the megabytes the user keeps free: what songs may still take.
    std::int32_t UsableFreeSpaceMB();
    void ShowFreeSpace();
    // True only when the drive is removable, has strictly more room than the
    // file, and no file of its name is in the destination folder yet.
    bool CanCopy(const std::string& sourcePath);
    // CanCopy's test, telling why a file may not be copied.
    CopyCheck CheckCopy(const std::string& sourcePath);
    // The same for a copy that lands as `target` (a full path text), not under the source's name.
    CopyCheck CheckCopy(const std::string& sourcePath, const std::string& target);

    // Files of these lengths, each taking whole clusters, fit on the card
    // together with one folder, beside the room the user keeps free, once
    // `freedBytes` more are free.
    bool FitsWhole(const std::vector<std::int64_t>& lengths, std::int64_t freedBytes = 0);

private:
    // The drive's free space, measured or as estimated while the estimate
    // leaves room to spare beside `needed` bytes; nullopt when it cannot be read.
    std::optional<DiskFreeSpace> Measure(const std::string& root, std::int64_t needed = 0);
    // What the estimate may miss of the files written since the measurement.
    std::int64_t EstimateSlack(const DiskFreeSpace& space) const;
    // Free megabytes, unrounded; negative when the drive cannot be read.
    double FreeMegabytes(const std::string& root, std::int64_t needed = 0);
    const std::string& Destination() const { return request_.destination; }
    std::int64_t KeepFreeMB() const { return request_.options.keepFreeMB; }

    EngineContext& context_;
    const CommitGroup& group_;
    const RunRequest& request_;
    bool tracking_ = false;
    std::optional<DiskFreeSpace> measured_;
    // Written since measured_ was measured.
    std::int64_t filesSinceMeasured_ = 0;
    std::int64_t bytesSinceMeasured_ = 0;
    std::optional<std::int64_t> largestFile_;
    std::optional<CardNames> names_;
};

}  // namespace velbrook
