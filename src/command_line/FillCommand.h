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
// What the run did goes to `results` (standard output), progress and errors
// to `progress` (standard error).
int RunFill(const FillRequest& request, HostServices host, std::FILE* results, std::FILE* progress);

// Lists the drive table; returns the exit code.
int ListDrives(HostServices host, bool json);

}  // namespace velbrook
