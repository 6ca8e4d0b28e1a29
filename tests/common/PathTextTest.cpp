/*
 * Pins down the helpers for drive-letter paths: taking the file name, ending a folder with one
 * backslash, trimming spaces, comparing and folding letter case, and dropping a program's .exe.
 */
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
    // Trimming stops at the first character that is no space, so the line break stays and the
    // space behind it goes.
    EXPECT_EQ(TrimSpaces("x.mp3\r\n "), "x.mp3\r\n");
    EXPECT_EQ(TrimSpaces("\tx "), "\tx");
    EXPECT_EQ(TrimSpaces("   "), "");
}

// Names compare as the card's file system compares them: every script's letters fold.
TEST(PathTextTest, LetterCaseIsIgnoredForEveryScript) {
    const std::pair<const char*, const char*> same[] = {
        {"\xC3\x9C"
         "ber.mp3",
         "\xC3\xBC"
         "ber.MP3"},                                 // Über / über
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"},  // Été / éTÉ
        {"\xCF\x83\xCF\x82", "\xCE\xA3\xCE\xA3"},    // σς / ΣΣ
        {"\xD0\xB4\xD0\xB0", "\xD0\x94\xD0\x90"},    // да / ДА
        {"\xC4\x81", "\xC4\x80"},                    // ā / Ā
        {"a\xFF", "A\xFF"},                          // a byte that is no UTF-8 stays itself
    };
    for (const auto& [a, b] : same) EXPECT_TRUE(EqualsIgnoringCase(a, b)) << a << " / " << b;
    // Folding does not widen ß to SS, accents count, and two different invalid bytes stay
    // different.
    const std::pair<const char*, const char*> different[] = {
        {"\xC3\xA9", "e"}, {"\xC3\x9F", "SS"}, {"a\xFF", "a\xFE"}, {"\xC3\x9C", "\xC3"}, {"ab", "a"},
    };
    for (const auto& [a, b] : different) EXPECT_FALSE(EqualsIgnoringCase(a, b)) << a << " / " << b;
    // The folded form is upper case, and the lone byte FF passes through unchanged.
    EXPECT_EQ(FoldCase("\xC3\xBC"
                       "ber \xFF.mp3"),
              "\xC3\x9C"
              "BER \xFF.MP3");
    EXPECT_TRUE(StartsWithIgnoringCase("c:\\m\xC3\xBCsik\\x", "C:\\M\xC3\x9CSIK\\"));
}

// The ending is dropped in either case, but .0 and .mp3 are part of the name, and .exe by itself
// stays because cutting it would leave nothing.
TEST(PathTextTest, OnlyAWindowsExtensionLeavesTheProgramName) {
    const std::pair<const char*, const char*> cases[] = {
        {"velbrook", "velbrook"}, {"velbrook-1.0", "velbrook-1.0"}, {"player.exe", "player"}, {"PLAYER.EXE", "PLAYER"},
        {".exe", ".exe"},         {"song.mp3", "song.mp3"},
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(WithoutWindowsExtension(file), name) << file;
}

TEST(PathTextTest, PrefixIgnoresCase) {
    EXPECT_TRUE(StartsWithIgnoringCase(R"(c:\music\Live)", R"(C:\Music\)"));
    // C:\Music is one character shorter than the prefix, so a folder does not count as lying
    // inside itself.
    EXPECT_FALSE(StartsWithIgnoringCase(R"(C:\Music)", R"(C:\Music\)"));
}

}  // namespace
}  // namespace velbrook
