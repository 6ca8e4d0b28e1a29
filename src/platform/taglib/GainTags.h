#pragma once

#include <optional>
#include <string>

namespace velbrook {

// The gain a player applies from a song's own tags, and the peak that tells
// it how far it may go.
struct GainTags {
    double trackGainDb = 0;
    double trackPeak = 0;  // linear: 1 is full scale
    // By album: the album's gain and its loudest song's peak.
    std::optional<double> albumGainDb;
    double albumPeak = 0;
};

// A gain and a peak as ReplayGain's fields write them: "+1.25 dB", "0.891251".
std::string ReplayGainText(double gainDb);
std::string ReplayGainPeakText(double peak);

// Writes the gains into the tags of the file at a host path, a song of the
// kind the extension `kind` names (".flac"):  ReplayGain's fields in FLAC's and Ogg Vorbis's comments
// and in MP4's iTunes atoms, Opus's R128 fields (in 1/256 dB). Each gain is
// the one that plays the song at the fill's target. False for a file of
// another kind, or one that cannot be saved.
bool WriteGainTags(const std::string& hostPath, const std::string& kind, const GainTags& gains);

}  // namespace velbrook
