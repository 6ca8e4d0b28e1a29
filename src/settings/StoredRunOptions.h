#pragma once

#include "copy_engine/RunOptions.h"
#include "settings/Settings.h"

namespace velbrook {

// The Options dialog's choices as the numbered settings 5 to 11: "1"/"0"
// for a switch, a decimal number for a count. A value that cannot be read,
// or is no such text, gives its default.
RunOptions ReadRunOptions(Settings& settings);
// Passes a failure on to the caller.
void WriteRunOptions(Settings& settings, const RunOptions& options);

}  // namespace velbrook
