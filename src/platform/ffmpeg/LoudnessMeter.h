#pragma once

#include <atomic>
#include <string>

#include "platform/Converter.h"

namespace velbrook {

// The song's integrated loudness and true peak by EBU R128 (libebur128), its
// audio decoded by FFmpeg and heard as the card gets it: more than two
// channels mixed to stereo. Throws ConversionFailed (Kind::Stopped when
// `cancel` is raised); a song of silence has no loudness (-inf LUFS).
Loudness MeasureLoudness(const std::string& hostPath, const std::atomic<bool>& cancel);

}  // namespace velbrook
