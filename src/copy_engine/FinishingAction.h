#pragma once

#include <optional>

#include "platform/PowerActions.h"

namespace velbrook {

// What follows a completed run: the entries of "Action when files are
// completely copied." (cmbActionWhenFinished) in their order, as stored, and
// what `velbrook fill --then` names.
enum class FinishingAction : int { Nothing = 0, Quit = 1, Suspend = 2, PowerOff = 3 };

// The action at this position of the list; none for a position it does not have.
std::optional<FinishingAction> FinishingActionAt(int position);
// Suspends or powers off the computer when the action says so. The program
// ends after every action but Nothing; the caller ends it, its own way.
void PerformPowerAction(FinishingAction action, PowerActions& power);

}  // namespace velbrook
