#include "copy_engine/Playlist.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

// Every song is one line of UTF-8: a name that cannot be one is left out and
// told, and none reads as a comment.
TEST(PlaylistTest, EachEntryIsOneLineThatNoPlayerTakesForAComment) {
    std::vector<std::string> leftOut;
    const std::string text = PlaylistText({"001\\b.mp3", "#1 Hit.mp3"},
                                          {"two\nlines.mp3", "Bj\xC3\xB6rk.mp3", "raw\xFF.mp3", "a.mp3"}, leftOut);
    EXPECT_EQ(text, "#EXTM3U\n./#1 Hit.mp3\n001/b.mp3\nBj\xC3\xB6rk.mp3\na.mp3\n");
    EXPECT_EQ(leftOut, (std::vector<std::string>{"two\nlines.mp3", "raw\xFF.mp3"}));
}

// Past a player's caps the entries go on in the next playlist, in order; past
// the last playlist allowed they are left out and told.
TEST(PlaylistTest, ThePlayersCapsSplitTheEntriesOverPlaylists) {
    const std::vector<std::string> songs = {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"};
    const struct {
        const char* name;
        PlaylistCaps caps;
        std::vector<std::string> texts;
        std::size_t leftOut;
    } rows[] = {
        {"no caps", {}, {"#EXTM3U\na.mp3\nb.mp3\nc.mp3\nd.mp3\ne.mp3\n"}, 0},
        {"two entries", {.entries = 2}, {"#EXTM3U\na.mp3\nb.mp3\n", "#EXTM3U\nc.mp3\nd.mp3\n", "#EXTM3U\ne.mp3\n"}, 0},
        {"bytes", {.bytes = 26}, {"#EXTM3U\na.mp3\nb.mp3\nc.mp3\n", "#EXTM3U\nd.mp3\ne.mp3\n"}, 0},
        {"two playlists", {.entries = 2, .playlists = 2}, {"#EXTM3U\na.mp3\nb.mp3\n", "#EXTM3U\nc.mp3\nd.mp3\n"}, 1},
        {"a line too long for any", {.bytes = 13}, {"#EXTM3U\n"}, 5},
    };
    for (const auto& row : rows) {
        std::vector<std::string> leftOut;
        EXPECT_EQ(PlaylistTexts({}, songs, leftOut, row.caps), row.texts) << row.name;
        EXPECT_EQ(leftOut.size(), row.leftOut) << row.name;
        const std::size_t bytes = row.caps.bytes > 0 ? row.caps.bytes : SIZE_MAX;
        for (const auto& text : row.texts) EXPECT_LE(text.size(), bytes) << row.name;
    }
    EXPECT_EQ(PlaylistName(0), "Velbrook.m3u8");
    EXPECT_EQ(PlaylistName(1), "Velbrook 2.m3u8");
    EXPECT_EQ(PlaylistName(1, CardNaming{.characters = NameCharacters::Plain}), "VELBROOK_2.M3U8")
        << "a player that shows plain names gets a playlist it shows";
}

}  // namespace
}  // namespace velbrook
