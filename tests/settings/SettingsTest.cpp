#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(std::distance(fs::directory_iterator(key), fs::directory_iterator{}), 1) << "only the value 1";
    settings.WriteSetting(3, "");
    EXPECT_EQ(settings.ReadSetting(3, "default"), "") << "a stored empty text is not the default";
    settings.WriteSetting(3, "a.mp3\nLive\\*");
    EXPECT_EQ(settings.ReadSetting(3, ""), "a.mp3\nLive\\*");
}

TEST(modSettingsTest, ReleaseAndRefusal) {
    TestHost host;
    Settings settings(*host.factory);
    ASSERT_TRUE(settings.CreateShellObject());
    settings.ReleaseShellObject();
    EXPECT_EQ(settings.Shell(), nullptr);
    EXPECT_THROW(settings.WriteSetting(2, "1"), ScriptingError);
    TestHost refusing("", {"WSCRIPT.SHELL"});
    Settings refused(*refusing.factory);
    EXPECT_FALSE(refused.CreateShellObject());
}

}  // namespace
}  // namespace velbrook
