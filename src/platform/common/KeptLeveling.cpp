/*
 * Works out how far a song's loudness must be shifted, and finds an already leveled or tagged copy
 * of it in the conversion cache. KeptLeveling::Known goes from stored loudness figures through
 * LevelFrom to a gain, builds a cache key from the gain, and leases the file kept under it. Key
 * texts decide what is reused, so changing how one is built makes files kept under the old text
 * unfindable.
 */
#include "platform/common/KeptLeveling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace velbrook {

namespace {

using Kind = ConversionFailed::Kind;

ConvertedSong WithLevel(ConvertedSong song, ConvertedSong::Level level) {
    song.level = std::move(level);
    return song;
}

}  // namespace

std::string GainKey(double gainDb) { return std::to_string(std::lround(gainDb * 10)); }

bool IsMp3Name(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = path.substr(dot + 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // UTF-8 bytes can be in a plain char.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == "mp3";
}

std::string SongKeyOf(const std::string& hostSource) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path source = PathFromUtf8(hostSource);
    const auto bytes = fs::file_size(source, error);
    const auto time = fs::last_write_time(source, error);
    if (error) throw ConversionFailed(Kind::SourceUnreadable, "cannot be read: " + error.message());
    // Size and modification time are part of the key, so a song that was edited does not find
    // results made from its earlier contents.
    return hostSource + '\n' + std::to_string(bytes) + '\n' + std::to_string(time.time_since_epoch().count());
}

ConvertedSong::Level LevelFrom(const Loudness& song, std::span<const Loudness> album, bool byAlbum,
                               const ConversionSettings& settings) {
    ConvertedSong::Level level;
    level.song = song;
    level.albumPeakDb = song.truePeakDb;
    double power = 0;
    double seconds = 0;
    for (const Loudness& other : album) {
        // A silent song has no finite loudness and would spoil the sum; it counts neither in the
        // loudness nor in the peak.
        if (!std::isfinite(other.lufs)) continue;
        level.albumPeakDb = std::max(level.albumPeakDb, other.truePeakDb);
        power += other.seconds * std::pow(10.0, other.lufs / 10);
        seconds += other.seconds;
    }
    // Averages power weighted by length, not decibels: 100 s at -10 and 100 s at -20 give 11 / 200
    // = 0.055, about -12.6 LUFS. Without an audible album song, the song's own loudness stands in.
    level.albumLufs = seconds > 0 ? 10 * std::log10(power / seconds) : song.lufs;
    const double lufs = byAlbum ? level.albumLufs : song.lufs;
    if (!std::isfinite(lufs)) {
        level.notLeveled = "it is silent";
        return level;
    }
    level.gainDb = std::clamp(settings.levelToLufs - lufs, -kMostGainDb, kMostGainDb);
    return level;
}

// Rounds to whole steps, then takes back raising steps until the peak is at most 0 dB. If a step
// were 1.5 dB, a gain of 5 dB on a peak of -2 dB would start at 3 steps and end at 1, peaking at
// -0.5 dB. Lowering steps are left as they are.
int GainStepsFor(double gainDb, double truePeakDb) {
    int steps = static_cast<int>(std::lround(gainDb / kGainStepDb));
    while (steps > 0 && truePeakDb + steps * kGainStepDb > 0) --steps;
    return steps;
}

double TrackGainDb(const ConvertedSong::Level& level, const ConversionSettings& settings) {
    return std::clamp(settings.levelToLufs - level.song.lufs, -kMostGainDb, kMostGainDb);
}

std::string LeveledCopyKey(const std::string& songKey, int steps) {
    return "leveled 1\n" + songKey + " steps " + std::to_string(steps);
}

std::string GainTagsKey(const std::string& songKey, double trackGainDb, std::optional<double> albumGainDb) {
    // The dash keeps a missing album gain apart from one of 0.
    return "gain tags 1\n" + songKey + ' ' + GainKey(trackGainDb) + ' ' +
           (albumGainDb ? GainKey(*albumGainDb) : std::string("-"));
}

ConvertedSong KeptSong(ConversionCache::Entry entry, const std::string& folderText) {
    // The lease moves into the song, so the cache cannot evict the file while the song holds it.
    return {folderText + '\\' + Utf8Of(entry.path.filename()), entry.bytes, false, std::move(entry.lease), {}};
}

// Converts and measures nothing: nullopt means that a loudness figure or the finished copy is not
// there yet. Throws ConversionFailed when SongKeyOf cannot read the song itself.
std::optional<ConvertedSong> KeptLeveling::Known(const std::string& source, const std::string& hostSource,
                                                 const std::vector<std::string>& hostAlbum,
                                                 const ConversionSettings& settings, const std::string& folderText) {
    const std::string songKey = SongKeyOf(hostSource);
    const auto song = loudness_.Find(songKey);
    if (!song) return std::nullopt;
    std::vector<Loudness> album;
    for (const std::string& other : hostAlbum) {
        std::optional<Loudness> known;
        try {
            known = other == hostSource ? song : loudness_.Find(SongKeyOf(other));
        } catch (const ConversionFailed&) {
            // A song of the album gone meanwhile is left out, as its measuring would leave it.
            continue;
        }
        // One unmeasured song would shift the album's average, so no level is given without it.
        if (!known) return std::nullopt;
        album.push_back(*known);
    }
    ConvertedSong::Level level = LevelFrom(*song, album, !hostAlbum.empty(), settings);
    const ConvertedSong asItIs{source, 0, false, {}, {}};
    if (!level.notLeveled.empty()) return WithLevel(asItIs, std::move(level));
    std::string key;
    if (IsMp3Name(source)) {
        const int steps = GainStepsFor(level.gainDb, level.song.truePeakDb);
        // Reports the gain the whole steps really give, not the one asked for; at 0 steps the
        // source itself serves and no copy is looked up.
        level.gainDb = steps * kGainStepDb;
        if (steps == 0) return WithLevel(asItIs, std::move(level));
        key = LeveledCopyKey(songKey, steps);
    } else {
        // Other formats carry the gain in tags, unrounded to steps, so the key holds the track
        // gain and, with an album, the album gain.
        level.inTags = true;
        key = GainTagsKey(songKey, TrackGainDb(level, settings),
                          hostAlbum.empty() ? std::nullopt : std::optional<double>(level.gainDb));
    }
    auto kept = cache_.Find(key);
    if (!kept) return std::nullopt;
    return WithLevel(KeptSong(std::move(*kept), folderText), std::move(level));
}

}  // namespace velbrook
