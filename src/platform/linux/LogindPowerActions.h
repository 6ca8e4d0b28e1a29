#pragma once

#include "platform/PowerActions.h"

namespace velbrook {

// Stand-by and power-off through systemd-logind on the system bus, without
// interaction: polkit decides whether they are allowed, and a refusal is silent.
class LogindPowerActions : public PowerActions {
public:
    void Suspend() override;
    void PowerOff() override;
};

}  // namespace velbrook
