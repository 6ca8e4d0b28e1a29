#pragma once

#include <cstdint>
#include <string>

#include "copy_engine/CardName.h"
#include "copy_engine/RunOptions.h"

namespace velbrook {

// The file systems a player reads, one bit each.
enum FileSystemBits : std::uint32_t { kFat16 = 1, kFat32 = 2, kExfat = 4, kOtherFileSystems = 8 };
constexpr std::uint32_t kAnyFileSystem = kFat16 | kFat32 | kExfat | kOtherFileSystems;

// The sets of file systems a Custom player may read, as stored (their numbers never change).
enum class FileSystemChoice : std::int32_t { Any = 0, Fat32 = 1, Fat = 2, FatAndExfat = 3 };

// What a player plays and shows; 0 for a count without limit.
struct PlayerLimits {
    std::uint32_t fileSystems = kAnyFileSystem;
    std::int32_t songsPerFolder = 0;
    std::int32_t foldersInAll = 0;
    // Levels of folders below the card's root, the destination's own included.
    std::int32_t folderDepth = 0;
    std::int32_t filesInAll = 0;
    // Files that are not songs count towards filesInAll.
    bool countsOtherFiles = false;
    // A name's length in UTF-8 bytes, its ending included.
    std::int32_t nameBytes = 0;
    NameCharacters characters = NameCharacters::Any;
    std::int32_t playlistEntries = 0;
    std::int32_t playlistBytes = 0;
    std::int32_t playlists = 0;
    // Tags as ID3v2.3, in ISO-8859-1 where the text fits.
    bool id3v23Latin1 = false;
    // Cover art: its largest side in pixels, its size in KB, as baseline JPEG only.
    std::int32_t artSide = 0;
    std::int32_t artKB = 0;
    bool baselineArt = false;
    // The formats the player plays, as MusicFormat bits.
    std::uint32_t formats = kAllFormats;
};

// The players a run can fill a card for, as stored (their numbers never change).
enum class Player : std::int32_t { Any = 0, CarStereo = 1, Rockbox = 2, Android = 3, Custom = 4 };

// The limits of a player the program knows; none for Any, and for Custom
// the user's own (see LimitsOf). The option table names and titles them.
const PlayerLimits& BuiltInLimits(Player player);

// The limits a run obeys: its player's, or for Custom the options' own.
PlayerLimits LimitsOf(const RunOptions& options);

// The options a run goes by once its player's limits are applied: numbered
// folders no fuller than the player reads, names in the characters it shows,
// only the formats it plays copied as they are.
RunOptions ObeyingPlayer(RunOptions options);

// The playlist files a run keeps room for on a card whose player counts every
// file: one for each playlistEntries of its filesInAll, within its playlists.
std::int32_t PlaylistFiles(const PlayerLimits& limits);

// The cover art the player shows: within its limits, else 500 pixels a side and 200 KB.
ArtLimits ArtOf(const PlayerLimits& limits);

// How a run converts songs: the options' bitrate and cache, art as the player shows it.
ConversionSettings ConversionOf(const RunOptions& options);

// The player reads a card of the file system named as WindowsApi::FileSystemName
// names it; one that cannot be told is taken to be read.
bool ReadsFileSystem(const PlayerLimits& limits, const std::string& name);

// "FAT16, FAT32": the file systems of a set of FileSystemBits, in words.
std::string FileSystemsIn(std::uint32_t systems);
// "in ASCII": the characters of names, in words; empty for any.
std::string CharactersIn(NameCharacters characters);

// The limits in words, one clause per kind, for the Options dialog and the card check.
std::string DescribeLimits(const PlayerLimits& limits);

}  // namespace velbrook
