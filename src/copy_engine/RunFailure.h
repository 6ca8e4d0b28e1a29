#pragma once

#include <stdexcept>

namespace velbrook {

// A failure of the run itself (a folder that cannot be read, a failing card):
// the run ends, the user is told, and no finishing action follows.
struct RunFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace velbrook
