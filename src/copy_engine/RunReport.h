#pragma once

#include <string>

#include "copy_engine/RunOutcome.h"

namespace velbrook {

// The last run's report as the user reads it: how the run ended, the files
// copied, the files skipped by reason, and every failed copy with its reason.
std::string FormatRunReport(const RunOutcome& outcome, const std::string& source, const std::string& destination,
                            const std::string& when);

}  // namespace velbrook
