#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velbrook {

// The kinds of music file a run knows, one bit each in a set of formats.
enum class MusicFormat : std::uint32_t { Mp3 = 1, Wma = 2, Aac = 4, Vorbis = 8, Opus = 16, Flac = 32, Wav = 64 };

constexpr std::uint32_t kAllFormats = 127;
constexpr std::uint32_t kMp3AndWma = 3;

// The formats in the order the Options dialog and the command line name them.
constexpr MusicFormat kFormatOrder[] = {MusicFormat::Mp3,  MusicFormat::Wma,  MusicFormat::Aac, MusicFormat::Vorbis,
                                        MusicFormat::Opus, MusicFormat::Flac, MusicFormat::Wav};

// The format's name in a list ("mp3", "wma", "m4a", "ogg", "opus", "flac", "wav").
std::string_view FormatName(MusicFormat format);
// "mp3,wma": the set as a comma list, in the order above.
std::string FormatList(std::uint32_t formats);
// The set a comma list names; none for an empty list or a name it does not know.
std::optional<std::uint32_t> ParseFormatList(std::string_view list);
// The format a file's name ends in; none when it is no music file.
std::optional<MusicFormat> FormatOf(std::string_view name);

// Which songs a run takes and how they reach the card: the formats copied as
// they are and, with conversion on, every other known format as an MP3.
struct SongFormats {
    std::uint32_t copied = kMp3AndWma;
    bool convert = false;

    // A song of the source: copied as it is, or converted.
    bool IsSong(std::string_view name) const;
    // Music on the card that the run counts, deletes and names after: the formats copied, and MP3s when converting.
    bool IsCardMusic(std::string_view name) const;
    // The song is converted by its name's format (an .m4a copied as AAC may
    // still turn out to need converting once its codec is known); an MP3
    // never is.
    bool Converts(std::string_view name) const;
    // An .m4a taken as AAC: its codec decides, not its name.
    bool ProbesCodec(std::string_view name) const;
    // The song's name on the card before the card's rules: "name.mp3" for one converted.
    std::string CardFileName(std::string_view name) const;
};

// The name of a converted song: its extension replaced by ".mp3".
std::string Mp3NameOf(std::string_view name);

}  // namespace velbrook
