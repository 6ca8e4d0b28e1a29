#pragma once

#include <stdexcept>

namespace velbrook {

// A failure raised by a scripting object's operation.
struct ScriptingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace velbrook
