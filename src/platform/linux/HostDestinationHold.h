#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/WindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "platform/linux/UniqueFd.h"

namespace velbrook {

// A destination folder held for one run on Linux: its drive letter is held in
// the drive table, the folder's descriptor carries an exclusive flock (nothing
// is written to the card for it), and the disk's device number is remembered.
class HostDestinationHold : public DestinationHold {
public:
    // Throws DestinationRefused.
    HostDestinationHold(LiveDriveTable& drives, const std::string& folder);
    HostDestinationHold(const HostDestinationHold&) = delete;
    HostDestinationHold& operator=(const HostDestinationHold&) = delete;
    ~HostDestinationHold() override;

    void Verify() override;
    void FlushToDisk(const std::string& lastCopy) override;

private:
    LiveDriveTable& drives_;
    Drive drive_;
    dev_t device_ = 0;
    // The drive table as last checked; while it is unchanged no mount came or went.
    std::uint64_t checkedGeneration_ = 0;
    UniqueFd folder_;
};

}  // namespace velbrook
