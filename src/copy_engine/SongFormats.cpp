/*
 * Turns file names into music formats by their endings, and format sets into comma lists and back.
 * The questions a run asks about a name rest on FormatOf, which is then weighed against the
 * `copied` bits and the `convert` switch; ProbesCodec looks at the ending itself. Nothing here
 * opens a file, so a wrong extension gives a wrong format.
 */
#include "copy_engine/SongFormats.h"

#include "common/PathText.h"

namespace velbrook {

namespace {

struct Extension {
    std::string_view ending;
    MusicFormat format;
};

// Two endings share Aac, so a set cannot tell .m4a from .aac; FormatName calls both "m4a".
constexpr Extension kExtensions[] = {
    {".mp3", MusicFormat::Mp3},   {".wma", MusicFormat::Wma},    {".m4a", MusicFormat::Aac},
    {".aac", MusicFormat::Aac},   {".ogg", MusicFormat::Vorbis}, {".opus", MusicFormat::Opus},
    {".flac", MusicFormat::Flac}, {".wav", MusicFormat::Wav},
};

bool Has(std::uint32_t formats, MusicFormat format) { return (formats & static_cast<std::uint32_t>(format)) != 0; }

}  // namespace

std::string_view FormatName(MusicFormat format) {
    switch (format) {
        case MusicFormat::Mp3: return "mp3";
        case MusicFormat::Wma: return "wma";
        case MusicFormat::Aac: return "m4a";
        case MusicFormat::Vorbis: return "ogg";
        case MusicFormat::Opus: return "opus";
        case MusicFormat::Flac: return "flac";
        case MusicFormat::Wav: return "wav";
    }
    return {};
}

std::string FormatList(std::uint32_t formats) {
    std::string list;
    for (const MusicFormat format : kFormatOrder) {
        if (!Has(formats, format)) continue;
        if (!list.empty()) list += ',';
        list += FormatName(format);
    }
    return list;
}

std::optional<std::uint32_t> ParseFormatList(std::string_view list) {
    std::uint32_t formats = 0;
    // Each round cuts one name off the front. "mp3, wma" gives 1 | 2 = 3, and a repeated name sets
    // the same bit again. An empty name between commas matches no format and refuses the whole
    // list, but after a trailing comma nothing is left to read, so "mp3," passes.
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string name = TrimSpaces(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        bool known = false;
        for (const MusicFormat format : kFormatOrder) {
            if (EqualsIgnoringCase(name, FormatName(format))) {
                formats |= static_cast<std::uint32_t>(format);
                known = true;
            }
        }
        if (!known) return std::nullopt;
    }
    if (formats == 0) return std::nullopt;
    return formats;
}

std::optional<MusicFormat> FormatOf(std::string_view name) {
    for (const auto& extension : kExtensions) {
        // The name must be longer than the ending: a file called just ".mp3" is no music file.
        if (name.size() > extension.ending.size() &&
            EqualsIgnoringCase(name.substr(name.size() - extension.ending.size()), extension.ending)) {
            return extension.format;
        }
    }
    return std::nullopt;
}

bool SongFormats::IsSong(std::string_view name) const {
    const auto format = FormatOf(name);
    return format && (convert || Has(copied, *format));
}

bool SongFormats::IsCardMusic(std::string_view name) const {
    const auto format = FormatOf(name);
    // A converted song lies on the card as an MP3, so MP3s count even when only WMA is copied as
    // it is.
    return format && (Has(copied, *format) || (convert && *format == MusicFormat::Mp3));
}

bool SongFormats::Converts(std::string_view name) const {
    const auto format = FormatOf(name);
    // An MP3 is what a conversion makes: it goes as it is.
    return convert && format && !Has(copied, *format) && *format != MusicFormat::Mp3;
}

bool SongFormats::ProbesCodec(std::string_view name) const {
    // A raw .aac file has the same format bit but is not probed.
    return Has(copied, MusicFormat::Aac) && name.size() > 4 && EqualsIgnoringCase(name.substr(name.size() - 4), ".m4a");
}

std::string SongFormats::CardFileName(std::string_view name) const {
    return Converts(name) ? Mp3NameOf(name) : std::string(name);
}

std::string Mp3NameOf(std::string_view name) {
    // Only the last dot counts: "a.b.flac" becomes "a.b.mp3". Without a dot, rfind gives npos and
    // substr keeps the whole name, so "Song" becomes "Song.mp3".
    const auto dot = name.rfind('.');
    return std::string(name.substr(0, dot)) + ".mp3";
}

}  // namespace velbrook
