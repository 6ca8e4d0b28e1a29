#pragma once

#include <stdexcept>

namespace velbrook {

// A failure of the run itself (a folder that cannot be read, a failing card):
// the run ends, the user is told, and no finishing action follows.
struct RunFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A destination the run may not work in (another disk, another run's card, a
// link inside it, the source's own folder): refused at Start, before anything
// on the card changes.
struct RunRefused : RunFailure {
    using RunFailure::RunFailure;
};

}  // namespace velbrook
