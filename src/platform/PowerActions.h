#pragma once

namespace velbrook {

// Stand-by and power-off, asked for as intents. Each returns at once when
// the system refuses ("if possible"); the caller ends the program either way.
// A backend keeps its system's steps (a privilege token, a D-Bus call) inside.
class PowerActions {
public:
    virtual ~PowerActions() = default;
    // SuspendSystem of the original design.
    virtual void Suspend() = 0;
    // ShutDownSystem of the original design.
    virtual void PowerOff() = 0;
};

}  // namespace velbrook
