#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "platform/Converter.h"
#include "platform/taglib/GainTags.h"

namespace velbrook {

// What a song's first audio stream is.
struct AudioFacts {
    std::string codec;  // FFmpeg's codec name: "aac", "alac", "flac" ...
    double seconds = 0;
};

// FFmpeg's libraries at work on host paths; the demuxer is the one the
// file's extension names, so a file is never taken for what it is not.
// Failures are ConversionFailed with FFmpeg's reason.
AudioFacts ProbeAudio(const std::string& hostPath);
// The song's "disc" and "track" tags ("3/12" reads as 3).
TrackTag ReadTrackTag(const std::string& hostPath);

// Decodes `hostSource` and writes it to `hostTarget` as a constant-bitrate
// MP3 at 44.1 kHz (mono kept, two channels or more as stereo) with its tags,
// of any format TagLib reads, as an ID3v2.3 tag for players; its cover fit
// to the settings' art limits when art is kept. A gain other than 0 dB is
// applied with a limit that keeps every sample within -2 dBFS; `gainTags`,
// where given, go in the tag. A song that ends before the length its header
// gives is taken as truncated. On any failure the target may hold part of
// the song.
void TranscodeToMp3(const std::string& hostSource, const std::string& hostTarget, const ConversionSettings& settings,
                    double gainDb, const std::atomic<bool>& cancel,
                    const std::optional<GainTags>& gainTags = std::nullopt);

}  // namespace velbrook
