#pragma once

#include <optional>
#include <string>

#include "platform/Converter.h"

namespace velbrook {

// The loudness a song's own ReplayGain tags give, where they say by which
// reference they were made (REPLAYGAIN_REFERENCE_LOUDNESS in LUFS, as
// loudgain and rsgain write it) and give the track's peak: the track gain
// is the distance from that reference. None for tags that do not say, as a
// gain by the first ReplayGain's reference (89 dB SPL) and one by EBU R128
// differ by up to 4 dB for the same song.
std::optional<Loudness> StatedLoudness(const std::string& hostPath);

}  // namespace velbrook
