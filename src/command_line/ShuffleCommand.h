#pragma once

#include <cstdio>

#include "command_line/CommandLine.h"
#include "platform/HostServices.h"

namespace velbrook {

// Shuffles the card's songs as Tool > Shuffle the card does and returns the
// exit code. The songs in their new order go to `results` (standard output),
// the rest and errors to `progress` (standard error).
int RunShuffle(const ShuffleCommandRequest& request, HostServices host, std::FILE* results, std::FILE* progress);

}  // namespace velbrook
