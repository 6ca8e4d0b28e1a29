#pragma once

#include <set>

#include "platform/PathMap.h"
#include "platform/linux/DriveTable.h"
#include "platform/linux/UniqueFd.h"

namespace velbrook {

// The drive table kept current: it is built again whenever the system's mount
// table changes, so a card that is taken out loses its letter at once instead
// of letting its empty mount folder pass for the card.
class LiveDriveTable : public PathMap {
public:
    explicit LiveDriveTable(DriveSources sources);

    const DriveTable& Current() const;

    std::optional<std::string> ToHost(const std::string& text) const override;
    std::optional<std::string> ToText(const std::string& hostPath) const override;

private:
    void Rebuild() const;

    DriveSources sources_;
    UniqueFd mountInfoWatch_;
    mutable DriveTable table_;
    mutable std::set<std::string> pinnedMounts_;
};

}  // namespace velbrook
