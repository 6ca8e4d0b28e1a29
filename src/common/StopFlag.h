#pragma once

namespace velbrook {

// The one signal from the user to running work (bStop of the original design):
// raised by Stop and by the orderly end; running work returns at its next test.
struct StopFlag {
    bool raised = false;
};

}  // namespace velbrook
