#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velbrook {

// What a song's tags say, of any format, as a player's tag carries it.
struct SongTags {
    std::string title;
    std::string artist;
    std::string albumArtist;
    std::string album;
    std::string genre;
    std::string composer;
    // 0 where the tag has none.
    std::int32_t track = 0;
    std::int32_t tracks = 0;
    std::int32_t disc = 0;
    std::int32_t discs = 0;
    std::int32_t year = 0;
    // The front cover, else the first picture, as the reader's CoverFit made it; empty without one.
    std::string cover;

    bool Empty() const;
};

// An MP3's tags and where its audio begins: after its ID3v2 tag, or at 0.
struct Mp3Tags {
    SongTags tags;
    std::int64_t audioStart = 0;
};

// Makes the cover the tags carry from the song's picture, seen in place (a
// cover of megabytes is not copied for nothing); none, no cover.
using CoverFit = std::function<std::string(std::string_view picture)>;

// The tags of the song at a host path; none when TagLib reads no such file.
std::optional<SongTags> ReadSongTags(const std::string& hostPath, const CoverFit& fit);

// The MP3's tags (ID3v2, else ID3v1); none when it starts with an ID3v2 tag
// that cannot be parsed.
std::optional<Mp3Tags> ReadMp3Tags(const std::string& hostPath, const CoverFit& fit);

}  // namespace velbrook
