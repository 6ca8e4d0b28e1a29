#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/StopFlag.h"
#include "copy_engine/ConversionQueue.h"
#include "copy_engine/RunView.h"
#include "copy_engine/SongFates.h"
#include "copy_engine/SongFormats.h"
#include "platform/Converter.h"

namespace velbrook {

// How each drawn song of a fill reaches the card: as it is, converted to
// MP3 on worker threads ahead of its copy, leveled there (an MP3 to even
// loudness), or not at all.
class ConversionRoute {
public:
    enum class Route { Copy, Convert, Level, Refuse };
    // The songs of a song's album, whose loudness together sets its gain.
    using AlbumOf = std::function<std::vector<std::string>(const std::string& path)>;
    struct Found {
        Route route = Route::Copy;
        std::string reason;  // for Refuse
    };

    // `converter`: none, no conversion.
    ConversionRoute(Converter* converter, SongFormats formats, RunView& view, StopFlag& stop, SongFates& fates)
        : converter_(converter), formats_(std::move(formats)), view_(view), stop_(stop), fates_(fates) {}

    // Workers convert (and with the settings' leveling, level) the songs
    // asked for from now on; `albumOf`, when given, levels by album.
    void StartConverting(const ConversionSettings& settings, AlbumOf albumOf = {});
    // The song's route, found once for the run.
    Found Of(const std::string& path);
    bool Converting() const { return conversions_.has_value(); }
    // Workers start on the song when its route converts or levels it.
    void AskIfConverted(const std::string& path);
    // Workers start on the song.
    void Ask(const std::string& path) { conversions_->Ask(path); }
    // Songs drawn ahead of the one being copied: as many as can be converted meanwhile.
    std::size_t DrawnAhead() const { return conversions_ ? conversions_->Workers() + 1 : 1; }
    // The song's conversion, waited for; nullopt when it failed (its fate told)
    // or the run was stopped. Throws RunFailure when the computer's disk is full.
    std::optional<ConvertedSong> Wait(const std::string& path);
    // The song's track tag, read through the converter; empty without one or when unreadable.
    TrackTag TrackOf(const std::string& path);

private:
    // The route by the song's format and, for an .m4a, its codec.
    Found Probed(const std::string& path);

    Converter* converter_;
    const SongFormats formats_;
    RunView& view_;
    StopFlag& stop_;
    SongFates& fates_;
    // The routes of songs whose codec was probed, each probed once.
    std::unordered_map<std::string, Found> probed_;
    ConversionSettings settings_;
    AlbumOf albumOf_;
    std::optional<ConversionQueue> conversions_;
};

}  // namespace velbrook
