#pragma once

#include <string>
#include <vector>

#include "platform/PowerActions.h"

namespace velbrook::test {

// Records the power actions asked for, in order, instead of taking them.
class RecordingPower : public PowerActions {
public:
    std::vector<std::string> calls;

    void Suspend() override { calls.emplace_back("Suspend"); }
    void PowerOff() override { calls.emplace_back("PowerOff"); }
};

}  // namespace velbrook::test
