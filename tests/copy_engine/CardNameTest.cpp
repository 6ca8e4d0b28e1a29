/*
 * Feeds file names to CardName and compares the results with the names a card should get. A
 * NameRow joins a given name, a CardNaming and the expected text, and one parameterized body
 * checks the rows of four tables: refused characters, Windows device names, ASCII spelling, and a
 * player's own characters and length. Two plain tests cover long names, built by repetition so
 * that the counts behind the 255-unit limit stay visible.
 */
#include "copy_engine/CardName.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

struct NameRow {
    // Ends up in the test's name, so it must hold no spaces or punctuation and be unique within
    // its table. WithoutTheOption may stand in two tables because their prefixes differ.
    const char* name;
    std::string given;
    CardNaming naming;
    std::string expected;
};

constexpr CardNaming kSafe{.safeNames = true};
constexpr CardNaming kAscii{.asciiOnly = true};

class CardNameTest : public testing::TestWithParam<NameRow> {};

TEST_P(CardNameTest, GivesTheNameACardTakes) {
    EXPECT_EQ(CardName(GetParam().given, GetParam().naming), GetParam().expected);
}

// One underscore stands for one refused character or undecodable byte: the bytes FF FE give two,
// and so do two trailing spaces. A dot or space is refused at the very end of a name, not inside
// it. Without safeNames even a colon stays.
INSTANTIATE_TEST_SUITE_P(RefusedCharactersBecomeUnderscores, CardNameTest,
                         testing::Values(NameRow{"Colon", "1:56 Funhouse.mp3", kSafe, "1_56 Funhouse.mp3"},
                                         NameRow{"Punctuation", "a\"b*c<d>e?f|g.mp3", kSafe, "a_b_c_d_e_f_g.mp3"},
                                         NameRow{"Tab", "tab\there.mp3", kSafe, "tab_here.mp3"},
                                         NameRow{"NotUtf8", "bad\xFF\xFE.mp3", kSafe, "bad__.mp3"},
                                         NameRow{"Backslash", "back\\slash.wma", kSafe, "back_slash.wma"},
                                         NameRow{"TrailingDot", "ends in dot.", kSafe, "ends in dot_"},
                                         NameRow{"TrailingSpaces", "ends in spaces  ", kSafe, "ends in spaces__"},
                                         NameRow{"LettersOfAnyScript", "Bj\xC3\xB6rk \xE6\x97\xA5.mp3", kSafe,
                                                 "Bj\xC3\xB6rk \xE6\x97\xA5.mp3"},
                                         NameRow{"FineName", "fine name.mp3", kSafe, "fine name.mp3"},
                                         NameRow{"WithoutTheOption", "1:56.mp3", {}, "1:56.mp3"}),
                         [](const testing::TestParamInfo<NameRow>& row) { return std::string(row.param.name); });

// The part before the first dot decides, in upper or lower case, and the underscore goes right
// behind the device name: "prn .mp3" becomes "prn_ .mp3", as the space does not hide the name.
// Superscript one and three count as port digits, while COM0, LPT10 and superscript four pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    WindowsDeviceNamesGetAnUnderscore, CardNameTest,
    testing::Values(NameRow{"Con", "CON.mp3", kSafe, "CON_.mp3"},
                    NameRow{"NulWithTwoEndings", "nul.live.wma", kSafe, "nul_.live.wma"},
                    NameRow{"AuxMixedCase", "Aux.mp3", kSafe, "Aux_.mp3"},
                    NameRow{"Com1", "com1.mp3", kSafe, "com1_.mp3"}, NameRow{"Lpt9", "LPT9.wma", kSafe, "LPT9_.wma"},
                    NameRow{"PrnBeforeASpace", "prn .mp3", kSafe, "prn_ .mp3"},
                    NameRow{"Console", "CONSOLE.mp3", kSafe, "CONSOLE.mp3"},
                    NameRow{"Com0", "COM0.mp3", kSafe, "COM0.mp3"}, NameRow{"Lpt10", "LPT10.mp3", kSafe, "LPT10.mp3"},
                    NameRow{"ComSuperscriptOne", "COM\u00B9.mp3", kSafe, "COM\u00B9_.mp3"},
                    NameRow{"LptSuperscriptThree", "lpt\u00B3.wma", kSafe, "lpt\u00B3_.wma"},
                    NameRow{"ComSuperscriptFour", "COM\u2074.mp3", kSafe, "COM\u2074.mp3"},
                    NameRow{"InsideAName", "a CON.mp3", kSafe, "a CON.mp3"}, NameRow{"NoEnding", "con", kSafe, "con_"},
                    NameRow{"WithoutTheOption", "CON.mp3", {}, "CON.mp3"}),
    [](const testing::TestParamInfo<NameRow>& row) { return std::string(row.param.name); });

// An accent falls away where the letter has a plain base; ß has none and becomes an underscore.
// Cyrillic and Greek are spelled out, with one capital at most per letter: Щ gives Shh, Ψ gives
// Ps. The ß literal is split because a hex escape takes in all hex digits that follow, and the e
// after 9F is one.
INSTANTIATE_TEST_SUITE_P(
    AsciiOnlyDropsAccentsAndReplacesTheRest, CardNameTest,
    testing::Values(NameRow{"Accents", "Bj\xC3\xB6rk - J\xC3\xB3ga.mp3", kAscii, "Bjork - Joga.mp3"},
                    NameRow{"AccentedCapitals", "\xC3\x89t\xC3\xA9 \xC3\x85ngstr\xC3\xB6m.mp3", kAscii,
                            "Ete Angstrom.mp3"},
                    NameRow{"NoDecomposition",
                            "Stra\xC3\x9F"
                            "e \xE6\x97\xA5.mp3",
                            kAscii, "Stra_e _.mp3"},
                    NameRow{"ControlCharacter", "ctl\x01.mp3", kAscii, "ctl_.mp3"},
                    // Кино - Группа крови, Щедрик, Ёлка, Їжак, Ελένη Θεοδώρου, Ψυχή
                    NameRow{"Cyrillic",
                            "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE - \xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF"
                            "\xD0\xB0 \xD0\xBA\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB8.mp3",
                            kAscii, "Kino - Gruppa krovi.mp3"},
                    NameRow{"CyrillicOfSeveralLetters",
                            "\xD0\xA9\xD0\xB5\xD0\xB4\xD1\x80\xD0\xB8\xD0\xBA \xD0\x81\xD0\xBB\xD0\xBA"
                            "\xD0\xB0 \xD0\x87\xD0\xB6\xD0\xB0\xD0\xBA.mp3",
                            kAscii, "Shhedrik Yolka Yizhak.mp3"},
                    NameRow{"Greek",
                            "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7 \xCE\x98\xCE\xB5\xCE\xBF\xCE\xB4"
                            "\xCF\x8E\xCF\x81\xCE\xBF\xCF\x85 \xCE\xA8\xCF\x85\xCF\x87\xCE\xAE.mp3",
                            kAscii, "Eleni Theodoroy Psychi.mp3"},
                    NameRow{"WithSafeNames", "a:b \xC3\xA9.mp3", {.safeNames = true, .asciiOnly = true}, "a_b e.mp3"}),
    [](const testing::TestParamInfo<NameRow>& row) { return std::string(row.param.name); });

constexpr CardNaming kLatin1{.characters = NameCharacters::Latin1};
constexpr CardNaming kPlain{.characters = NameCharacters::Plain};
// Stem, mark and ending share the twelve bytes: "A lo" takes 4, "~4CE" 4 and ".mp3" 4. An é is two
// bytes, so two of them fill the stem's 4.
constexpr CardNaming kTwelveBytes{.maxBytes = 12};

// A player's characters and length, counted in bytes of UTF-8 with the ending
// kept; a cut name ends in a mark made from the whole name, which must not
// change between versions: a song would take another name on the same card.
INSTANTIATE_TEST_SUITE_P(
    APlayersNamesKeepToItsRules, CardNameTest,
    testing::Values(NameRow{"Latin1KeepsItsLetters", "Bj\xC3\xB6rk \xE2\x80\x93 \xE6\x97\xA5.mp3", kLatin1,
                            "Bj\xC3\xB6rk _ _.mp3"},
                    NameRow{"Latin1SpellsCyrillic", "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mp3", kLatin1, "Kino.mp3"},
                    NameRow{"PlainIsUpperCaseLettersDigitsAndUnderscores", "Bj\xC3\xB6rk - J\xC3\xB3ga (Live).mp3",
                            kPlain, "BJORK___JOGA__LIVE_.MP3"},
                    NameRow{"PlainKeepsOnlyTheEndingsDot", "a.b.c.mp3", kPlain, "A_B_C.MP3"},
                    NameRow{"CutToTheBytes", "A long title.mp3", kTwelveBytes, "A lo~4CE.mp3"},
                    NameRow{"CutBetweenCharacters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.mp3", kTwelveBytes,
                            "\xC3\xA9\xC3\xA9~1UU.mp3"},
                    NameRow{"ShortEnoughStays", "Short.mp3", kTwelveBytes, "Short.mp3"},
                    NameRow{"PlainMarksWithAnUnderscore",
                            "Long song title.mp3",
                            {.characters = NameCharacters::Plain, .maxBytes = 12},
                            "LONG_YQ2.MP3"},
                    NameRow{"NoRoomForAMarkOnlyCuts", "ab cd", {.safeNames = true, .maxBytes = 3}, "ab_"}),
    [](const testing::TestParamInfo<NameRow>& row) { return std::string(row.param.name); });

TEST(CardNameCutTest, ALongNameLosesTheEndOfItsStem) {
    const std::string longName = std::string(300, 'a') + ".mp3";
    // With no maxBytes set the limit is 255 UTF-16 units and no mark is added: of 304 units the
    // ending keeps its 4, which leaves 251 for the stem.
    const std::string cut = CardName(longName, kSafe);
    EXPECT_EQ(cut, std::string(251, 'a') + ".mp3");
    // A character outside the first plane counts as two UTF-16 units.
    std::string notes;
    for (int i = 0; i < 130; ++i) notes += "\xF0\x9F\x8E\xB5";
    const std::string cutNotes = CardName(notes + ".mp3", kSafe);
    // The stem may take 251 units but a note needs two, so 125 notes fit and one unit stays unused
    // rather than a note being split.
    EXPECT_EQ(cutNotes.size(), 125u * 4 + 4) << "125 notes (250 units) and the ending";
    EXPECT_TRUE(cutNotes.ends_with(".mp3"));
    EXPECT_EQ(CardName(std::string(251, 'b') + ".mp3", kSafe), std::string(251, 'b') + ".mp3") << "255 units fit";
}

// Whatever the name, a safe one fits and ends in neither a dot nor a space.
TEST(CardNameCutTest, ACutNameStillFitsAndEndsWell) {
    const std::string spaced = std::string(200, 'a') + std::string(100, ' ') + "b";
    // The name has no dot, so the cut at 255 leaves 200 letters and 55 spaces. Trailing spaces
    // must be replaced after the cut: before it, the final b would hide them.
    EXPECT_EQ(CardName(spaced, kSafe), std::string(200, 'a') + std::string(55, '_'));
    const std::string longEnding = "a." + std::string(300, 'x');
    EXPECT_EQ(CardName(longEnding, kSafe).size(), 255u) << "an ending too long to keep is cut";
}

}  // namespace
}  // namespace velbrook
