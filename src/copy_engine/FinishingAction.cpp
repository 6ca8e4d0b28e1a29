/*
 * Turns a stored list position into a FinishingAction and carries out those that suspend or power
 * off the computer.
 */
#include "copy_engine/FinishingAction.h"

namespace velbrook {

std::optional<FinishingAction> FinishingActionAt(int position) {
    // PowerOff is the last entry, so 0 to 3 pass, while -1 and 4 give none.
    if (position < 0 || position > static_cast<int>(FinishingAction::PowerOff)) return std::nullopt;
    return static_cast<FinishingAction>(position);
}

void PerformPowerAction(FinishingAction action, PowerActions& power) {
    if (action == FinishingAction::Suspend) power.Suspend();
    if (action == FinishingAction::PowerOff) power.PowerOff();
}

}  // namespace velbrook
