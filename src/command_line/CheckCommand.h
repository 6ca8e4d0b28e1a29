#pragma once

#include <cstdio>

#include "command_line/CommandLine.h"
#include "platform/HostServices.h"

namespace velbrook {

// Checks the card for the player as Tool > Check the card does and returns
// the exit code: 0 when nothing was found, 1 for problems or a card that
// could not be read. The report, or with --json its events, goes to
// `results` (standard output), errors to `progress` (standard error).
int RunCheck(const CheckCommandRequest& request, HostServices host, std::FILE* results, std::FILE* progress);

}  // namespace velbrook
