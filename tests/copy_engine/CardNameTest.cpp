#include "copy_engine/CardName.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

TEST(CardNameTest, RefusedCharactersBecomeUnderscores) {
    const CardNaming safe{.safeNames = true};
    struct Case {
        std::string name, expected;
    };
    for (const Case& c : {Case{"1:56 Funhouse.mp3", "1_56 Funhouse.mp3"},
                          Case{"a\"b*c<d>e?f|g.mp3", "a_b_c_d_e_f_g.mp3"}, Case{"tab\there.mp3", "tab_here.mp3"},
                          Case{"bad\xFF\xFE.mp3", "bad__.mp3"}, Case{"back\\slash.wma", "back_slash.wma"},
                          Case{"ends in dot.", "ends in dot_"}, Case{"ends in spaces  ", "ends in spaces__"},
                          Case{"Bj\xC3\xB6rk \xE6\x97\xA5.mp3", "Bj\xC3\xB6rk \xE6\x97\xA5.mp3"},
                          Case{"fine name.mp3", "fine name.mp3"}}) {
        EXPECT_EQ(CardName(c.name, safe), c.expected) << c.name;
    }
    EXPECT_EQ(CardName("1:56.mp3", {}), "1:56.mp3") << "without the option the name stays";
}

TEST(CardNameTest, WindowsDeviceNamesGetAnUnderscore) {
    const CardNaming safe{.safeNames = true};
    struct Case {
        std::string name, expected;
    };
    for (const Case& c :
         {Case{"CON.mp3", "CON_.mp3"}, Case{"nul.live.wma", "nul_.live.wma"}, Case{"Aux.mp3", "Aux_.mp3"},
          Case{"com1.mp3", "com1_.mp3"}, Case{"LPT9.wma", "LPT9_.wma"}, Case{"prn .mp3", "prn_ .mp3"},
          Case{"CONSOLE.mp3", "CONSOLE.mp3"}, Case{"COM0.mp3", "COM0.mp3"}, Case{"LPT10.mp3", "LPT10.mp3"},
          Case{"a CON.mp3", "a CON.mp3"}, Case{"con", "con_"}}) {
        EXPECT_EQ(CardName(c.name, safe), c.expected) << c.name;
    }
    EXPECT_EQ(CardName("CON.mp3", {}), "CON.mp3") << "without the option the name stays";
}

TEST(CardNameTest, ALongNameLosesTheEndOfItsStem) {
    const CardNaming safe{.safeNames = true};
    const std::string longName = std::string(300, 'a') + ".mp3";
    const std::string cut = CardName(longName, safe);
    EXPECT_EQ(cut, std::string(251, 'a') + ".mp3");
    // A character outside the first plane counts as two UTF-16 units.
    std::string notes;
    for (int i = 0; i < 130; ++i) notes += "\xF0\x9F\x8E\xB5";
    const std::string cutNotes = CardName(notes + ".mp3", safe);
    EXPECT_EQ(cutNotes.size(), 125u * 4 + 4) << "125 notes (250 units) and the ending";
    EXPECT_TRUE(cutNotes.ends_with(".mp3"));
    EXPECT_EQ(CardName(std::string(251, 'b') + ".mp3", safe), std::string(251, 'b') + ".mp3") << "255 units fit";
}

// Whatever the name, a safe one fits and ends in neither a dot nor a space.
TEST(CardNameTest, ACutNameStillFitsAndEndsWell) {
    const CardNaming safe{.safeNames = true};
    const std::string spaced = std::string(200, 'a') + std::string(100, ' ') + "b";
    EXPECT_EQ(CardName(spaced, safe), std::string(200, 'a') + std::string(55, '_'));
    const std::string longEnding = "a." + std::string(300, 'x');
    EXPECT_EQ(CardName(longEnding, safe).size(), 255u) << "an ending too long to keep is cut";
    EXPECT_EQ(CardName("ctl\x01.mp3", {.asciiOnly = true}), "ctl_.mp3") << "ASCII has no control characters either";
}

TEST(CardNameTest, AsciiOnlyDropsAccentsAndReplacesTheRest) {
    const CardNaming ascii{.asciiOnly = true};
    EXPECT_EQ(CardName("Bj\xC3\xB6rk - J\xC3\xB3ga.mp3", ascii), "Bjork - Joga.mp3");
    EXPECT_EQ(CardName("\xC3\x89t\xC3\xA9 \xC3\x85ngstr\xC3\xB6m.mp3", ascii), "Ete Angstrom.mp3");
    EXPECT_EQ(CardName("Stra\xC3\x9F"
                       "e \xE6\x97\xA5.mp3",
                       ascii),
              "Stra_e _.mp3")
        << "no decomposition: _";
    EXPECT_EQ(CardName("a:b \xC3\xA9.mp3", {.safeNames = true, .asciiOnly = true}), "a_b e.mp3");
}

}  // namespace
}  // namespace velbrook
