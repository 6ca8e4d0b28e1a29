/*
 * Turns a song's ReplayGain fields into a Loudness without decoding the audio. Number parses each
 * field strictly, and StatedLoudness gives a result only when reference, gain and peak are all
 * usable.
 */
#include "platform/taglib/StatedLoudness.h"

#include <fileref.h>
#include <tpropertymap.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/common/ConversionCache.h"

namespace velbrook {

namespace {

// The number a field starts with, followed by `unit` where one is asked for ("-6.50 dB").
std::optional<double> Number(const TagLib::PropertyMap& fields, const char* key, const char* unit = nullptr) {
    const auto field = fields.find(key);
    if (field == fields.end() || field->second.isEmpty()) return std::nullopt;
    const std::string text = field->second.front().to8Bit(true);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Refuses a text without a leading number, and the "inf" and "nan" that strtod accepts.
    if (end == text.c_str() || !std::isfinite(value)) return std::nullopt;
    // The field's unit is compared in upper case, so `unit` must be given in upper case. A bare
    // "-6.50" is refused where a unit is asked for; without one, text after the number is ignored.
    if (unit) {
        while (*end == ' ') ++end;
        if (TagLib::String(end).upper() != TagLib::String(unit)) return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<Loudness> StatedLoudness(const std::string& hostPath) {
    const std::filesystem::path path = PathFromUtf8(hostPath);
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Fast);
    if (file.isNull() || !file.audioProperties()) return std::nullopt;
    const TagLib::PropertyMap fields = file.file()->properties();
    const auto reference = Number(fields, "REPLAYGAIN_REFERENCE_LOUDNESS", "LUFS");
    const auto gain = Number(fields, "REPLAYGAIN_TRACK_GAIN", "DB");
    const auto peak = Number(fields, "REPLAYGAIN_TRACK_PEAK");
    // The logarithm below needs a peak above 0.
    if (!reference || !gain || !peak || *peak <= 0 || std::abs(*gain) > 60) return std::nullopt;
    // A reference of -18 LUFS and a gain of -6.5 dB give -11.5 LUFS; a peak of 0.5 gives about
    // -6.02 dB. The length is in seconds.
    return Loudness{*reference - *gain, 20 * std::log10(*peak),
                    file.audioProperties()->lengthInMilliseconds() / 1000.0};
}

}  // namespace velbrook
