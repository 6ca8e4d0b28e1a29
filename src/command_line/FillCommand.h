#pragma once

#include <cstdio>

#include "command_line/CommandLine.h"
#include "copy_engine/RandomDraw.h"
#include "platform/CopyHistory.h"
#include "platform/DesktopServices.h"
#include "platform/PathMap.h"
#include "platform/PowerActions.h"
#include "platform/WindowsApi.h"
#include "scripting/ObjectFactory.h"

namespace velbrook {

// What `velbrook fill` and `velbrook drives` work through: the same host as the window's.
struct CommandHost {
    WindowsApi& api;
    ObjectFactory& factory;
    const PathMap& paths;
    PowerActions& power;
    CopyHistory& history;
    DesktopServices& desktop;
};

constexpr int kExitCompleted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;
constexpr int kExitStopped = 130;

// Runs one fill with the engine the window uses and returns the exit code.
// Progress goes to `progress` (standard error), JSON events to standard output.
int RunFill(const FillRequest& request, CommandHost host, std::FILE* progress);

// Lists the drive table; returns the exit code.
int ListDrives(CommandHost host, bool json);

}  // namespace velbrook
