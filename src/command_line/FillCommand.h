#pragma once

#include <cstdio>

#include "command_line/CommandLine.h"
#include "copy_engine/RandomDraw.h"
#include "platform/HostServices.h"

namespace velbrook {

constexpr int kExitCompleted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;
constexpr int kExitStopped = 130;

// Runs one fill with the engine the window uses and returns the exit code.
// Progress goes to `progress` (standard error), JSON events to standard output.
int RunFill(const FillRequest& request, HostServices host, std::FILE* progress);

// Lists the drive table; returns the exit code.
int ListDrives(HostServices host, bool json);

}  // namespace velbrook
