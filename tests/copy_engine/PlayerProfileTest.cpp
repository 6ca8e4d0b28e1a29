/*
 * Checks which limits a chosen player puts on a run. Each test fills RunOptions, turns them into
 * limits with LimitsOf and compares the text of DescribeLimits. The text is compared whole, so the
 * wording, the order and the numbers of the limits are all fixed here.
 */
#include "copy_engine/PlayerProfile.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

struct PlayerRow {
    Player player;
    const char* limits;
};

// Every player's limits, in the words the Options dialog shows.
TEST(PlayerProfileTest, EachPlayerHasItsLimits) {
    // The loop sees only these rows, so a new player is not checked until it gets one. Custom has
    // its own test, as its limits come from the options.
    const PlayerRow rows[] = {
        {Player::Any, "no limits"},
        {Player::CarStereo,
         "reads FAT32; at most 255 songs in a folder; at most 999 folders; at most 8 folder levels; names at most "
         "64 bytes, in ASCII; playlists of at most 250 songs and at most 20000 bytes; at most 32 playlists; tags as "
         "ID3v2.3, in Latin-1 where the text fits; cover art at most 500 pixels a side and at most 200 KB, baseline "
         "JPEG only; plays MP3, WMA"},
        {Player::Rockbox,
         "reads FAT16, FAT32; at most 400 songs in a folder; playlists of at most 10000 songs; cover art baseline "
         "JPEG only"},
        {Player::Android, "plays MP3, M4A, OGG, OPUS, FLAC, WAV"},
    };
    for (const auto& row : rows) {
        RunOptions options;
        // The options hold the player as a plain integer, hence the cast.
        options.player = static_cast<std::int32_t>(row.player);
        EXPECT_EQ(DescribeLimits(LimitsOf(options)), row.limits) << static_cast<int>(row.player);
    }
}

// The Custom player is the user's own options, and its formats are the formats copied.
TEST(PlayerProfileTest, TheCustomPlayerIsTheUsersOptions) {
    RunOptions options;
    options.player = static_cast<std::int32_t>(Player::Custom);
    options.songsPerFolder = 100;
    options.maxFolders = 50;
    options.maxLevels = 3;
    options.maxSongs = 3000;
    options.maxNameBytes = 32;
    options.nameCharacters = static_cast<std::int32_t>(NameCharacters::Plain);
    options.maxPlaylistEntries = 99;
    options.maxPlaylistBytes = 4000;
    options.maxPlaylists = 2;
    options.safeTags = true;
    options.maxArtKB = 64;
    // This choice is described as both FAT16 and FAT32.
    options.fileSystems = static_cast<std::int32_t>(FileSystemChoice::Fat);
    // Makes the limit of 3000 read "files of any kind", so that it is not a limit on songs alone.
    options.countOtherFiles = true;
    EXPECT_EQ(DescribeLimits(LimitsOf(options)),
              "reads FAT16, FAT32; at most 100 songs in a folder; at most 50 folders; at most 3 folder levels; at most "
              "3000 files of any kind; "
              "names at most 32 bytes, of A-Z, 0-9 and _ only; playlists of at most 99 songs and at most 4000 "
              "bytes; at most 2 playlists; tags as ID3v2.3, in Latin-1 where the text fits; cover art at most 64 KB, "
              "baseline JPEG only");
    // The text above names only the 64 KB, because no side was set; ArtOf still fills in a side to
    // work with.
    EXPECT_EQ(ArtOf(LimitsOf(options)).side, 500) << "a side not given is the common one";
    EXPECT_EQ(ArtOf(LimitsOf(options)).kb, 64);
    // At 99 songs each, 30 playlists hold 2970 of the 3000 songs, so a 31st would be needed;
    // maxPlaylists cuts that to 2.
    EXPECT_EQ(PlaylistFiles(LimitsOf(options)), 2) << "3000 songs would take 31 playlists; it reads two";
    // Only the player changes. The custom values stay in the options and must have no effect.
    options.player = static_cast<std::int32_t>(Player::Any);
    EXPECT_EQ(DescribeLimits(LimitsOf(options)), "no limits") << "kept, and not applied to another player";
}

}  // namespace
}  // namespace velbrook
