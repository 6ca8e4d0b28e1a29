/*
 * Writes track and album gains into an existing song file, in the form its format uses.
 * WriteGainTags picks the TagLib class by the given extension, checks that the file can be read,
 * replaces the gain fields and saves. FLAC and Ogg Vorbis share one ReplayGainInto overload and
 * MP4 has its own, while Opus gets its R128 fields directly. The two text functions are public
 * because the ID3v2.3 tag is built with them too.
 */
#include "platform/taglib/GainTags.h"

#include <flacfile.h>
#include <mp4file.h>
#include <opusfile.h>
#include <vorbisfile.h>
#include <xiphcomment.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/common/ConversionCache.h"

namespace velbrook {

namespace {

// Opus's own field: a whole number of 1/256 dB.
std::string Q78(double gainDb) { return std::to_string(std::lround(std::clamp(gainDb, -127.0, 127.0) * 256)); }

void ReplayGainInto(TagLib::Ogg::XiphComment& comment, const GainTags& gains) {
    // The last argument replaces values already under the name, so writing twice does not leave
    // two gains.
    comment.addField("REPLAYGAIN_TRACK_GAIN", ReplayGainText(gains.trackGainDb), true);
    comment.addField("REPLAYGAIN_TRACK_PEAK", ReplayGainPeakText(gains.trackPeak), true);
    // The album gain decides for both fields: without it the album peak is not written either.
    if (gains.albumGainDb) {
        comment.addField("REPLAYGAIN_ALBUM_GAIN", ReplayGainText(*gains.albumGainDb), true);
        comment.addField("REPLAYGAIN_ALBUM_PEAK", ReplayGainPeakText(gains.albumPeak), true);
    }
}

void ReplayGainInto(TagLib::MP4::Tag& tag, const GainTags& gains) {
    const auto set = [&tag](const char* name, const std::string& value) {
        // A free-form MP4 atom is keyed by "----", its owner and its name, joined by colons.
        // Setting an item replaces one with the same key.
        tag.setItem(std::string("----:com.apple.iTunes:") + name, TagLib::MP4::Item(TagLib::StringList(value)));
    };
    set("replaygain_track_gain", ReplayGainText(gains.trackGainDb));
    set("replaygain_track_peak", ReplayGainPeakText(gains.trackPeak));
    if (gains.albumGainDb) {
        set("replaygain_album_gain", ReplayGainText(*gains.albumGainDb));
        set("replaygain_album_peak", ReplayGainPeakText(gains.albumPeak));
    }
}

std::string Lower(std::string extension) {
    // The unsigned parameter matters: tolower is undefined for a negative char, which a byte above
    // 127 can be.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension;
}

}  // namespace

std::string ReplayGainText(double gainDb) {
    std::array<char, 32> text{};
    // The sign is written for gains above zero too: 1.25 gives "+1.25 dB" and -6.5 gives "-6.50
    // dB".
    std::snprintf(text.data(), text.size(), "%+.2f dB", gainDb);
    return text.data();
}

std::string ReplayGainPeakText(double peak) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.6f", peak);
    return text.data();
}

bool WriteGainTags(const std::string& hostPath, const std::string& kind, const GainTags& gains) {
    const std::filesystem::path path = PathFromUtf8(hostPath);
    // The kind and not the path chooses the format, so a song stored under another name is still
    // handled. ".FLAC" counts as ".flac".
    const std::string extension = Lower(kind);
    if (extension == ".flac") {
        // The false skips reading the audio properties, which tagging does not need.
        TagLib::FLAC::File file(path.c_str(), false);
        if (!file.isValid()) return false;
        // The true creates a comment where the file has none, so there is one to write to.
        ReplayGainInto(*file.xiphComment(true), gains);
        return file.save();
    }
    if (extension == ".ogg" || extension == ".oga") {
        TagLib::Ogg::Vorbis::File file(path.c_str(), false);
        if (!file.isValid() || !file.tag()) return false;
        ReplayGainInto(*file.tag(), gains);
        return file.save();
    }
    if (extension == ".opus") {
        TagLib::Ogg::Opus::File file(path.c_str(), false);
        if (!file.isValid() || !file.tag()) return false;
        // -3.5 dB becomes "-896". The limit of 127 dB gives at most 32512, which fits the field's
        // signed 16 bits. No peak is written for Opus.
        file.tag()->addField("R128_TRACK_GAIN", Q78(gains.trackGainDb), true);
        if (gains.albumGainDb) file.tag()->addField("R128_ALBUM_GAIN", Q78(*gains.albumGainDb), true);
        return file.save();
    }
    if (extension == ".m4a") {
        TagLib::MP4::File file(path.c_str(), false);
        if (!file.isValid() || !file.tag()) return false;
        ReplayGainInto(*file.tag(), gains);
        return file.save();
    }
    return false;
}

}  // namespace velbrook
