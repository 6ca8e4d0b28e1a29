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

}  // namespace
}  // namespace velbrook
