/*
 * Tests the numbered settings and the run options kept in them, using a test host that stores
 * registry values as files. Settings needs CreateShellObject before it can store anything; until
 * then reads give the caller's default and writes throw. The run options are written as text under
 * fixed numbers and checked again when read, so a value that does not parse counts as not stored.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/StoredRunOptions.h"
#include "support/TestHost.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TestHost;

TEST(modSettingsTest, ReadsDefaultsUntilSomethingIsStored) {
    TestHost host;
    Settings settings(*host.factory);
    EXPECT_EQ(settings.ReadSetting(2, "0"), "0") << "no shell object yet";
    ASSERT_TRUE(settings.CreateShellObject());
    EXPECT_EQ(settings.ReadSetting(2, "0"), "0");
    EXPECT_EQ(settings.ReadSetting(0, ""), "");
    settings.WriteSetting(1, "E:\\Music");
    EXPECT_EQ(settings.ReadSetting(1, ""), "E:\\Music");
    const fs::path key = fs::path(host.ConfigHome()) / "velbrook/registry/HKCU/Software/Velbrook";
    // Each stored value is one entry in this folder, so a count of 1 also shows that the earlier
    // reads of 0 and 2 created nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(key), fs::directory_iterator{}), 1) << "only the value 1";
    settings.WriteSetting(3, "");
    EXPECT_EQ(settings.ReadSetting(3, "default"), "") << "a stored empty text is not the default";
    // A line break and a final backslash must survive, since one setting can hold several lines of
    // patterns.
    settings.WriteSetting(3, "a.mp3\nLive\\*");
    EXPECT_EQ(settings.ReadSetting(3, ""), "a.mp3\nLive\\*");
}

TEST(modSettingsTest, ReleaseAndRefusal) {
    TestHost host;
    Settings settings(*host.factory);
    ASSERT_TRUE(settings.CreateShellObject());
    settings.ReleaseShellObject();
    // Releasing returns the object to its state before CreateShellObject, so a write has nowhere
    // to go and throws instead of being lost silently.
    EXPECT_EQ(settings.Shell(), nullptr);
    EXPECT_THROW(settings.WriteSetting(2, "1"), ScriptingError);
    // This host is told to refuse the shell object; CreateShellObject reports that by returning
    // false and does not throw.
    TestHost refusing("", {"WSCRIPT.SHELL"});
    Settings refused(*refusing.factory);
    EXPECT_FALSE(refused.CreateShellObject());
}

TEST(StoredRunOptionsTest, DefaultsUntilStoredAndUnreadableValuesFallBack) {
    TestHost host;
    Settings settings(*host.factory);
    ASSERT_TRUE(settings.CreateShellObject());
    const RunOptions defaults = ReadRunOptions(settings);
    EXPECT_TRUE(defaults.freshSongs);
    EXPECT_TRUE(defaults.safeNames);
    EXPECT_FALSE(defaults.asciiNames);
    EXPECT_EQ(defaults.songsPerFolder, 0);
    EXPECT_TRUE(defaults.skipCompanions);
    EXPECT_EQ(defaults.keepFreeMB, 0);
    EXPECT_FALSE(defaults.playlist);

    // Every field differs from its default, so a field that is not written or not read back shows
    // up below.
    const RunOptions chosen{.freshSongs = false,
                            .safeNames = false,
                            .asciiNames = true,
                            .songsPerFolder = 100,
                            .skipCompanions = false,
                            .keepFreeMB = 64,
                            .playlist = true};
    WriteRunOptions(settings, chosen);
    // Numbers are stored as decimal text and switches as "1" or "0".
    EXPECT_EQ(settings.ReadSetting(8, ""), "100");
    EXPECT_EQ(settings.ReadSetting(11, ""), "1");
    const RunOptions back = ReadRunOptions(settings);
    EXPECT_EQ(back.songsPerFolder, 100);
    EXPECT_EQ(back.keepFreeMB, 64);
    EXPECT_TRUE(back.asciiNames && back.playlist && !back.freshSongs && !back.safeNames && !back.skipCompanions);

    // Texts edited by hand into something else give the defaults again.
    for (const auto& [number, text] :
         std::vector<std::pair<int, std::string>>{{5, "yes"}, {6, ""}, {8, "-3"}, {10, "12MB"}, {11, "2"}}) {
        // None of these is accepted: a switch must be "0" or "1", and a count must be digits only,
        // without a sign or a unit.
        settings.WriteSetting(number, text);
    }
    const RunOptions fallen = ReadRunOptions(settings);
    // The values before were the opposite of the defaults, so these checks tell a fallback from a
    // leftover: songsPerFolder was 100 and "-3" makes it 0.
    EXPECT_TRUE(fallen.freshSongs);
    EXPECT_TRUE(fallen.safeNames);
    EXPECT_EQ(fallen.songsPerFolder, 0);
    EXPECT_EQ(fallen.keepFreeMB, 0);
    EXPECT_FALSE(fallen.playlist);
}

}  // namespace
}  // namespace velbrook
