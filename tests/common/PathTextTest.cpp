#include "common/PathText.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

TEST(PathTextTest, GetFileNameTakesTextAfterLastBackslash) {
    EXPECT_EQ(GetFileName(R"(D:\Music\A\Song.mp3)"), "Song.mp3");
    EXPECT_EQ(GetFileName("Song.mp3"), "Song.mp3");
    EXPECT_EQ(GetFileName(R"(E:\)"), "");
}

TEST(PathTextTest, TrailingBackslashAddedOnce) {
    EXPECT_EQ(WithTrailingBackslash(R"(D:\Music)"), R"(D:\Music\)");
    EXPECT_EQ(WithTrailingBackslash(R"(E:\)"), R"(E:\)");
    EXPECT_EQ(WithTrailingBackslash(""), "\\");
}

TEST(PathTextTest, TrimRemovesSpacesOnly) {
    EXPECT_EQ(TrimSpaces("  Rock\\*  "), "Rock\\*");
    EXPECT_EQ(TrimSpaces("x.mp3\r\n "), "x.mp3\r\n");
    EXPECT_EQ(TrimSpaces("\tx "), "\tx");
    EXPECT_EQ(TrimSpaces("   "), "");
}

TEST(PathTextTest, PrefixIgnoresCase) {
    EXPECT_TRUE(StartsWithIgnoringCase(R"(c:\music\Live)", R"(C:\Music\)"));
    EXPECT_FALSE(StartsWithIgnoringCase(R"(C:\Music)", R"(C:\Music\)"));
}

}  // namespace
}  // namespace velbrook
