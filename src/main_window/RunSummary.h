#pragma once

#include <cstdint>
#include <string>

#include "copy_engine/RunOutcome.h"
#include "copy_engine/ShuffleOutcome.h"

namespace velbrook {

// The one line the window shows under its status after a run: what was
// copied, and whether the report has more to say.
std::string RunSummary(const RunOutcome& outcome);

// The line after a shuffle of the card.
std::string ShuffleSummary(const ShuffleOutcome& outcome);

// Megabytes as the window shows them: one decimal below 100 MB, whole above.
std::string MegabytesText(std::int64_t bytes);

}  // namespace velbrook
