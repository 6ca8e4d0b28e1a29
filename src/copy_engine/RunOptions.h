#pragma once

#include <cstdint>

#include "copy_engine/SongFormats.h"
#include "platform/Converter.h"

namespace velbrook {

// The choices of the Options dialog that shape a run. A default-made value
// is the program as it was before the dialog: every option off.
struct RunOptions {
    // Songs copied to this card before go after the ones never copied to it.
    bool freshSongs = false;
    // A name the card's file system refuses is copied under a safe name.
    bool safeNames = false;
    // Names keep to ASCII: accented Latin letters lose their accents, the rest become "_".
    bool asciiNames = false;
    // Songs go into numbered sub-folders of at most this many; 0 for none.
    std::int32_t songsPerFolder = 0;
    // "._" files (macOS metadata) are neither music nor songs on the card.
    bool skipCompanions = false;
    // Megabytes of the card that no copy may take.
    std::int64_t keepFreeMB = 0;
    // Velbrook.m3u8 in the destination lists its songs after a run that copied one.
    bool playlist = false;
    // Each copy is read back from the card, past the computer's cache, and compared with its song.
    bool verify = false;
    // The formats copied as they are, as MusicFormat bits.
    std::uint32_t copiedFormats = kMp3AndWma;
    // Songs of the other known formats are converted to MP3 on the way.
    bool convert = false;
    std::int32_t bitrateKbps = 192;
    // A converted song keeps the cover art its source embeds.
    bool keepArt = false;
    // Megabytes the converted songs kept on the computer may take.
    std::int64_t cacheMB = 2048;
    // A song lands at its path below the source folder, in folders made as needed.
    bool keepFolders = false;
    // Every artist (the first folder below the source) has the same chance in each draw.
    bool balanceArtists = false;
    // The draw takes whole albums (folders that hold songs), each copied in track order into a folder of its own.
    bool albums = false;
    // The player the card is filled for (a Player), whose limits the run obeys.
    std::int32_t player = 0;
    // The Custom player's limits beside songsPerFolder and the formats; 0 for none.
    std::int32_t maxFolders = 0;
    std::int32_t maxNameBytes = 0;
    std::int32_t nameCharacters = 0;  // a NameCharacters
    std::int32_t maxPlaylistEntries = 0;
    std::int32_t maxPlaylistBytes = 0;
    std::int32_t maxSongs = 0;
    std::int32_t maxLevels = 0;
    std::int32_t maxPlaylists = 0;
    // Cover art's largest side in pixels and its size in KB; either makes it a baseline JPEG.
    std::int32_t maxArtSide = 0;
    std::int32_t maxArtKB = 0;
    // The card file systems it reads, as a FileSystemChoice.
    std::int32_t fileSystems = 0;
    // Files that are not songs count towards maxSongs, as some players count every file.
    bool countOtherFiles = false;
    // A copied MP3's tag is rewritten on the card as ID3v2.3 that every player reads; its cover kept with keepArt.
    bool safeTags = false;
    // Songs brought to one loudness on the card: a LevelLoudness.
    std::int32_t levelLoudness = 0;
    // The loudness they are brought to, in LUFS.
    std::int32_t loudnessTarget = -18;
    // A song's chance in the draw grows with its rating (RatingWeight).
    bool weighRatings = false;
    // The share of the songs fills put on the card that a refresh deletes, in percent.
    std::int32_t refreshPercent = 25;

    SongFormats Formats() const { return {copiedFormats, convert}; }
};

// How songs are leveled: each alone, or an album's songs by the album's loudness.
enum class LevelLoudness : std::int32_t { Off, Track, Album };

// The bitrates a conversion offers, in kbit/s.
constexpr std::int32_t kBitrates[] = {128, 192, 256, 320};
// The loudness targets offered, in LUFS: from EBU R128's -23 to -14.
constexpr std::int32_t kLoudnessTargets[] = {-23, -22, -21, -20, -19, -18, -17, -16, -15, -14};

}  // namespace velbrook
