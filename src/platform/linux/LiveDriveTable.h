#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/PathMap.h"
#include "platform/linux/DriveTable.h"
#include "platform/linux/UniqueFd.h"

namespace velbrook {

// The drive table kept current: it is built again whenever the system's mount
// table changes, so a card that is taken out loses its letter at once instead
// of letting its empty mount folder pass for the card. A disk keeps its letter
// for as long as it stays mounted.
class LiveDriveTable : public PathMap {
public:
    explicit LiveDriveTable(DriveSources sources);

    // The table, looked at again when the system's mount table has changed.
    // While a run holds a drive, path conversions (many for every song) take
    // the table as it is, and the run looks again through Refresh() before
    // every song: its letters cannot move meanwhile.
    const DriveTable& Current() const;
    const DriveTable& Refresh() const;
    // Counts the times the table was built; it changes only when mounts did.
    std::uint64_t Generation() const { return generation_; }
    const DriveSources& Sources() const { return sources_; }

    // While held, the letter names this very disk or nothing: when the disk
    // goes, no other disk can take the letter over.
    void Hold(const Drive& drive);
    void Release(char letter);

    std::optional<std::string> ToHost(const std::string& text) const override;
    std::optional<std::string> ToText(const std::string& hostPath) const override;

private:
    void Rebuild() const;

    DriveSources sources_;
    UniqueFd mountInfoWatch_;
    mutable DriveTable table_;
    mutable std::uint64_t generation_ = 0;
    std::vector<Drive> held_;
    // Each warning about the drive file is shown once, not at every mount change.
    mutable std::set<std::string> warned_;
};

}  // namespace velbrook
