#include "main_window/LosslessText.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

// Folder names come from disks of every age; none may change on the way
// through the window and back.
TEST(LosslessTextTest, EveryByteSurvivesTheRoundTrip) {
    const std::string cases[] = {
        "C:\\Music\\Über Café",
        "C:\\Music\\caf\xE9",          // Latin-1
        "C:\\\xFF\xFE\x80",            // bytes that never start UTF-8
        "C:\\\xED\xB2\x80",            // an encoded surrogate is not UTF-8 either
        "C:\\\xC0\xAF",                // an overlong slash
        "C:\\\xF0\x9F\x8E\xB5 notes",  // outside the basic plane
        "C:\\\xE2\x82",                // cut short
        std::string("nul\0inside", 10),
    };
    for (const auto& bytes : cases) EXPECT_EQ(FromQString(ToQString(bytes)), bytes) << bytes;
}

TEST(LosslessTextTest, ValidTextReadsAsItself) {
    EXPECT_EQ(ToQString("Über Café 🎵"), QStringLiteral("Über Café 🎵"));
    EXPECT_EQ(ToQString("caf\xE9").size(), 4);
    // Text typed by the user after an undecodable name still joins it byte for byte.
    EXPECT_EQ(FromQString(ToQString("caf\xE9") + QStringLiteral("\\Live\\*")), "caf\xE9\\Live\\*");
}

}  // namespace
}  // namespace velbrook
