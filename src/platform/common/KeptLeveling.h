#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Converter.h"
#include "platform/common/ConversionCache.h"
#include "platform/common/LoudnessStore.h"

namespace velbrook {

// The most a song's level moves, so that a quiet intro or a near-silent song
// is not brought up to its noise.
constexpr double kMostGainDb = 24;
// Each step of an MP3 frame's global gain, in dB.
constexpr double kGainStepDb = 1.5;

// What a song is known by in the caches: its host path, size and time of
// change. Throws ConversionFailed (SourceUnreadable) when it cannot be read.
std::string SongKeyOf(const std::string& hostSource);

// The gain that brings the song, or with `byAlbum` its album (its songs'
// power, each by its length; silent ones left out), to the settings' loudness.
ConvertedSong::Level LevelFrom(const Loudness& song, std::span<const Loudness> album, bool byAlbum,
                               const ConversionSettings& settings);

// The steps of an MP3's frame gain nearest `gainDb`, but none that lifts its
// true peak past full scale.
int GainStepsFor(double gainDb, double truePeakDb);
// The gain a song's own tags carry to play it at the settings' loudness.
double TrackGainDb(const ConvertedSong::Level& level, const ConversionSettings& settings);

// A gain in a key, to a tenth of a dB.
std::string GainKey(double gainDb);
// The song's name says it is an MP3.
bool IsMp3Name(const std::string& path);

// What a leveled copy is kept under: an MP3 by its steps, another song by the gains in its tags.
std::string LeveledCopyKey(const std::string& songKey, int steps);
std::string GainTagsKey(const std::string& songKey, double trackGainDb, std::optional<double> albumGainDb);

// A kept file as the song the card gets: the folder's text and the file's name.
ConvertedSong KeptSong(ConversionCache::Entry entry, const std::string& folderText);

// What leveling a copied song comes to when nothing needs decoding: every
// song it depends on measured before, and its leveled copy kept or none
// needed. Decides as the converter's leveling jobs do.
class KeptLeveling {
public:
    KeptLeveling(LoudnessStore& loudness, ConversionCache& cache) : loudness_(loudness), cache_(cache) {}

    // The song as the card gets it; none when a song must be measured or its copy made.
    std::optional<ConvertedSong> Known(const std::string& source, const std::string& hostSource,
                                       const std::vector<std::string>& hostAlbum, const ConversionSettings& settings,
                                       const std::string& folderText);

private:
    LoudnessStore& loudness_;
    ConversionCache& cache_;
};

}  // namespace velbrook
