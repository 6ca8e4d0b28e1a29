#pragma once

#include "platform/PowerApi.h"

namespace velbrook {

// Enables the shutdown privilege and asks the system to go to stand-by.
// Nothing is tested or reported: "if possible" means a refusal is silent.
void SuspendSystem(PowerApi& api);

}  // namespace velbrook
