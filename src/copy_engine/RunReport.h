#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "copy_engine/RunOutcome.h"
#include "copy_engine/RunRequest.h"
#include "copy_engine/ShuffleOutcome.h"
#include "platform/DesktopServices.h"
#include "platform/PathMap.h"

namespace velbrook {

// A path text as the user knows it: on Linux the host's path.
using ShownPath = std::function<std::string(const std::string& text)>;

// The last run's report as the user reads it: how the run ended, the counts
// by reason, every failed copy with its reason, then the songs deleted and
// the songs copied by name.
std::string FormatRunReport(const RunOutcome& outcome, const std::string& source, const std::string& destination,
                            const std::string& when, const ShownPath& shown = {});

// The report of a shuffle of the card: how it ended, the songs left where
// they were or hidden by a failure, then the songs in their new order.
std::string FormatShuffleReport(const ShuffleOutcome& outcome, const std::string& destination, const std::string& when,
                                const ShownPath& shown = {});

// A moment as ISO 8601 local time with its offset from UTC: 2026-12-13T16:05:09+01:00.
std::string ReportTime(std::time_t when);

// Keeps a fill's report, or a shuffle's, where the desktop keeps the last
// run's, written now with the paths as the user knows them. The window and
// the command line both keep theirs this way.
void SaveFillReport(DesktopServices& desktop, const PathMap* paths, const RunOutcome& outcome,
                    const RunRequest& request);
void SaveShuffleReport(DesktopServices& desktop, const PathMap* paths, const ShuffleOutcome& outcome,
                       const std::string& destination);

}  // namespace velbrook
