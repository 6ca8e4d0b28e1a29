#pragma once

#include "platform/PowerActions.h"

namespace velbrook {

// Stand-by and power-off through the shutdown privilege of the process's
// token and the Windows power calls. A refusal is silent: the caller ends
// the program either way.
class Win32PowerActions : public PowerActions {
public:
    void Suspend() override;
    void PowerOff() override;
};

// Enables the shutdown privilege in the process's token; false when refused.
bool EnableShutdownPrivilege();

}  // namespace velbrook
