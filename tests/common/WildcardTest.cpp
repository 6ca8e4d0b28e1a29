/*
 * Tests wildcard matching of whole texts without regard to case: * for a run of characters
 * including backslashes, ? for one character, # for a digit and [ ] for a list of characters. Two
 * tables of rows feed one parameterized test, the first with exclusion patterns for a music
 * folder, the second with the syntax itself. Two further tests cover a prepared WildcardPattern
 * used for many paths and EscapeWildcards, which turns a text into a pattern for that text.
 */
#include "common/Wildcard.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

// name becomes the last part of the test's name, so it has to be unique within its suite and made
// of letters, digits and underscores.
struct MatchCase {
    const char* name;
    const char* text;
    const char* pattern;
    bool matches;
};

class WildcardTest : public testing::TestWithParam<MatchCase> {};

// In the first table, D:\Music\*Voicerec\*.* takes a\MyVoicerec\memo.wma because the star spans
// a\My, but not Voicerec2\memo.wma, where a 2 stands in place of the backslash. A doubled
// backslash in a pattern asks for two in the text.
TEST_P(WildcardTest, Matches) {
    const auto& c = GetParam();
    EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.matches) << c.text << " against " << c.pattern;
}

// The prepared patterns of the exclusion examples for the source D:\Music.
INSTANTIATE_TEST_SUITE_P(
    ExclusionExamples, WildcardTest,
    testing::Values(MatchCase{"LiveInFolder", R"(D:\Music\Concert LIVE\a.mp3)", R"(D:\Music\*live*)", true},
                    MatchCase{"LiveInName", R"(D:\Music\Pop\alive.mp3)", R"(D:\Music\*live*)", true},
                    MatchCase{"LiveOutsideTree", R"(D:\Live\a.mp3)", R"(D:\Music\*live*)", false},
                    MatchCase{"RockSubFolder", R"(D:\Music\Rock\x\a.mp3)", R"(D:\Music\Rock\*)", true},
                    MatchCase{"RockOtherFolder", R"(D:\Music\Rocky\a.mp3)", R"(D:\Music\Rock\*)", false},
                    MatchCase{"VoicerecAnyDepth", R"(D:\Music\a\MyVoicerec\memo.wma)", R"(D:\Music\*Voicerec\*.*)",
                              true},
                    MatchCase{"VoicerecNameEnds", R"(D:\Music\Voicerec2\memo.wma)", R"(D:\Music\*Voicerec\*.*)", false},
                    MatchCase{"AbsoluteOtherDrive", R"(D:\Music\Old\a.mp3)", R"(E:\Old\*)", false},
                    MatchCase{"AbsoluteSameDrive", R"(E:\Old\a.mp3)", R"(E:\Old\*)", true},
                    MatchCase{"AnyDriveMusic", R"(D:\Music\a.mp3)", R"(?:\Music\*)", true},
                    MatchCase{"SingleAsterisk", R"(D:\Music\x\y.wma)", R"(D:\Music\*)", true},
                    MatchCase{"DoubledBackslash", R"(D:\Music\Live\a.mp3)", R"(D:\Music\\Live\*)", false},
                    MatchCase{"EmptyElement", R"(D:\Music\a.mp3)", R"(D:\Music\)", false},
                    MatchCase{"LineBreakInside", R"(D:\Music\a.mp3)", "D:\\Music\\a.mp3\r\n", false}),
    [](const testing::TestParamInfo<MatchCase>& row) { return row.param.name; });

// A list stands for one character, so D:\Music [Live]\* matches the folder Music L and not Music
// [Live]; an opening bracket with no closing one is a plain character, and an empty list takes up
// nothing. A range is tried with both cases of a character: [Z-a] runs from code 5A to 61, which
// holds a itself but not A, code 41, which matches by way of its lower case.
INSTANTIATE_TEST_SUITE_P(
    Syntax, WildcardTest,
    testing::Values(
        MatchCase{"StarSpansBackslashes", R"(C:\a\b\c.mp3)", "*.mp3", true},
        MatchCase{"CaseIgnored", "SONG.MP3", "*.mp3", true}, MatchCase{"WholeTextOnly", "song.mp3.bak", "*.mp3", false},
        MatchCase{"QuestionOneChar", "ab", "a?", true}, MatchCase{"QuestionNotEmpty", "a", "a?", false},
        MatchCase{"QuestionOneUtf8Char", "a\xC3\xA9", "a?", true}, MatchCase{"HashDigit", "track7", "track#", true},
        MatchCase{"HashNotLetter", "tracks", "track#", false}, MatchCase{"ListRange", "e", "[A-Z]", true},
        MatchCase{"ListNegated", "5", "[!A-Z]", true}, MatchCase{"ListNegatedRefuses", "q", "[!a-z]", false},
        MatchCase{"ListLiterals", "*", "[*?]", true},
        MatchCase{"BracketPairOneChar", R"(D:\Music [Live]\a.mp3)", R"(D:\Music [Live]\*)", false},
        MatchCase{"BracketPairMatchesLetter", R"(D:\Music L\a.mp3)", R"(D:\Music [Live]\*)", true},
        MatchCase{"UnclosedBracketIsLiteral", "Live [2003", "Live [2003", true},
        MatchCase{"UnclosedBracketNoCrash", "abc", "a[bc", false},
        MatchCase{"EmptyListMatchesNothingExtra", "ab", "a[]b", true},
        MatchCase{"InvalidUtf8Kept", "a\xFF.mp3", "a?.mp3", true},
        MatchCase{"AccentedLetterFolds", "\xC3\x89t\xC3\xA9.mp3", "*\xC3\x89*", true},
        MatchCase{"GreekFolds", "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCF\x83\xCE\xBF\xCF\x86*", true},
        MatchCase{"CyrillicInList", "\xD0\xB4", "[\xD0\x94]", true},
        MatchCase{"DifferentLettersStayApart", "\xC3\xA9", "e", false},
        MatchCase{"EscapedHash", "Top #1", "Top [#]1", true},
        MatchCase{"EscapedHashIsNoDigit", "Top 71", "Top [#]1", false},
        MatchCase{"EscapedBracket", "[Demo]", "[[]Demo]", true}, MatchCase{"EmptyBoth", "", "", true},
        MatchCase{"StarEmpty", "", "*", true}, MatchCase{"RangeAcrossCasesTakesBoth", "A", "[Z-a]", true},
        MatchCase{"RangeAcrossCasesTakesLower", "a", "[Z-a]", true},
        MatchCase{"ManyUnclosedBracketsAreLiterals", "[[[x", "[[[x", true}),
    [](const testing::TestParamInfo<MatchCase>& row) { return row.param.name; });

// A pattern of many brackets never closed is read in one pass: a long one
// against many paths stays quick (it took most of a second per path).
TEST(WildcardPatternTest, ManyUnclosedBracketsAreReadOnce) {
    const std::string pattern(16 * 1024, '[');
    // Prepared once, outside the loop, so the 200 paths cost just the matching.
    const WildcardPattern compiled(pattern);
    EXPECT_TRUE(compiled.Matches(pattern));
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(compiled.Matches("D:\\Music\\a" + std::to_string(i) + ".mp3"));
}

// Escaping puts #, [, ? and * into a list of one, so [!x] becomes [[]!x]. A closing bracket
// outside a list already stands for itself and is left alone, as in a-b].
TEST(EscapeWildcardsTest, EveryTextMatchesOnlyItselfOnceEscaped) {
    const std::string texts[] = {"Top #1 Hits", "Music [FLAC]", "Why?", "Star*", "[!x]", "a-b]", "plain"};
    EXPECT_EQ(EscapeWildcards("Live #2 [Demo]?*"), "Live [#]2 [[]Demo][?][*]");
    for (const auto& text : texts) {
        EXPECT_TRUE(WildcardMatch(text, EscapeWildcards(text))) << text;
        for (const auto& other : texts) {
            if (other == text) continue;
            EXPECT_FALSE(WildcardMatch(other, EscapeWildcards(text))) << other << " vs " << text;
        }
    }
}

}  // namespace
}  // namespace velbrook
