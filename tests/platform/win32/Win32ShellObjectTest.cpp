#include "platform/win32/Win32ShellObject.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/Win32ObjectFactory.h"
#include "platform/win32/Win32WindowsApi.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;

// Ends in a backslash so that a value's name can be appended directly.
constexpr const char* kTestKey = "HKCU\\Software\\VelbrookTest\\";

class Win32ShellObjectTest : public testing::Test {
protected:
    void SetUp() override {
        shell = Win32ShellObject::Create();
        // A fatal failure in SetUp keeps the test body from running, so the bodies use shell
        // without a null check.
        ASSERT_TRUE(shell) << "Windows has no WScript.Shell";
    }

    std::unique_ptr<Win32ShellObject> shell;
};

TEST_F(Win32ShellObjectTest, RegistryTextsGoInAndComeBack) {
    // The empty text must come back as a stored value, not as a missing one; the others cover
    // backslashes, wildcards, CJK characters and a text that looks like a number.
    for (const std::string text : {"", "E:\\Music", "*live* / \xE6\x97\xA5\xE6\x9C\xAC\\*", "1"}) {
        shell->regwrite(std::string(kTestKey) + "value", text);
        EXPECT_EQ(shell->regread(std::string(kTestKey) + "value"), text);
    }
    EXPECT_THROW(shell->regread(std::string(kTestKey) + "missing"), ScriptingError);
    // The byte FF is not valid UTF-8, so the text is refused instead of being stored in an altered
    // form.
    EXPECT_THROW(shell->regwrite(std::string(kTestKey) + "bad", "\xFF"), ScriptingError);
}

TEST_F(Win32ShellObjectTest, SettingsLiveUnderTheProgramsKey) {
    Win32WindowsApi api;
    Win32ObjectFactory factory(api);
    Settings settings(factory);
    ASSERT_TRUE(settings.CreateShellObject());
    settings.WriteSetting(4, "2");
    // Read through the fixture's own shell, which shows that the setting reached the registry
    // under its number as the value's name.
    EXPECT_EQ(shell->regread("HKCU\\Software\\Velbrook\\4"), "2");
    EXPECT_EQ(settings.ReadSetting(4, "0"), "2");
    // A number without a stored value gives the caller's default, although regread itself throws
    // for a missing value.
    EXPECT_EQ(settings.ReadSetting(77, "default"), "default");
    EXPECT_EQ(factory.CreateShellObject("wscript.shell") != nullptr, true) << "letter case is ignored";
    EXPECT_EQ(factory.CreateShellObject("WScript.Other"), nullptr);
}

TEST_F(Win32ShellObjectTest, SpecialFoldersAreTheUsersOwn) {
    const std::string profile = shell->specialfolders(ShellObject::kProfileFolder);
    // At least a drive letter, a colon and a backslash; this also makes the index 1 below valid.
    ASSERT_GE(profile.size(), 3u);
    EXPECT_EQ(profile[1], ':') << profile;
    for (const std::int16_t number : {std::int16_t{0}, std::int16_t{2}}) {
        const std::string folder = shell->specialfolders(number);
        // The backslash after the profile keeps a sibling folder whose name merely begins with the
        // profile's name from passing.
        EXPECT_TRUE(folder.starts_with(profile + "\\")) << folder << " lies outside the user's profile " << profile;
    }
    EXPECT_NE(shell->specialfolders(0), shell->specialfolders(2));
    const std::string shared = shell->specialfolders(ShellObject::kCommonProgramsFolder);
    EXPECT_FALSE(shared.starts_with(profile + "\\")) << "the installer's entry for all users is in " << shared;
}

TEST_F(Win32ShellObjectTest, AShortcutIsARealLinkFileToItsTarget) {
    test::TempDir dir;
    const std::u8string folder = fs::path(dir.Path()).make_preferred().u8string();
    const std::string path = std::string(folder.begin(), folder.end()) + "\\Velbrook.lnk";
    // This only makes an object in memory; the target and icon set on it reach the disk with
    // save().
    auto shortcut = shell->CreateShortcut(path);
    EXPECT_FALSE(fs::exists(dir.Path() / "Velbrook.lnk")) << "nothing is written before save";
    shortcut->targetpath("C:\\Program Files\\Velbrook\\velbrook.exe");
    shortcut->iconlocation("C:\\Program Files\\Velbrook\\velbrook.exe");
    shortcut->save();
    ASSERT_TRUE(fs::exists(dir.Path() / "Velbrook.lnk"));
    const std::string bytes = test::ReadText(dir.Path() / "Velbrook.lnk");
    ASSERT_GE(bytes.size(), 4u);
    // The length 4 is needed because the literal holds zero bytes: without it the string would end
    // after the first byte, 4C.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x4C\x00\x00\x00", 4)) << "the header of a shell link";
    // Saved again over the same name: still one file.
    shell->CreateShortcut(path)->save();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace velbrook
