#pragma once

#include <string>

#include "copy_engine/RandomDraw.h"
#include "copy_engine/RunRequest.h"
#include "platform/HostServices.h"

namespace velbrook {

// What a run of `request` would do now, drawn as the run draws and over the
// card as it is, as text: the songs it would delete, then the songs it would
// copy in order, with their sizes. Nothing is written or deleted.
std::string PreviewRun(const RunRequest& request, HostServices host, RandomDraw& random);

}  // namespace velbrook
