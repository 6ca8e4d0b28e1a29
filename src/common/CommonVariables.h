#pragma once

namespace velbrook {

// Program-wide run state shared by the window and the running work.
struct CommonVariables {
    // Raised by Stop and by the orderly end; running work returns at its next test.
    bool bStop = false;
};

}  // namespace velbrook
