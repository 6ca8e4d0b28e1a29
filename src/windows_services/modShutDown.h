#pragma once

#include "platform/PowerApi.h"

namespace velbrook {

// Enables the shutdown privilege (on the NT platform) and asks the system to
// power off. Nothing is tested or reported.
void ShutDownSystem(PowerApi& api);

}  // namespace velbrook
