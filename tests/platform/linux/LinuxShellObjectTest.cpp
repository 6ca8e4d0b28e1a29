/*
 * Runs the scripting-style shell object against a throwaway home folder and looks at the files
 * that result: registry values, special folders and desktop shortcuts. A registry value is
 * expected as one file below velbrook/registry in the config folder, with its key path as nested
 * folders. The fixture makes a new host for each test, so values and folders do not carry over
 * from one to the next. The last test works on RegistryHive directly: it kills a forked writer and
 * checks that the value on disk is still whole.
 */
#include "platform/linux/LinuxShellObject.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux/DesktopEntryShortcut.h"
#include "platform/linux/RegistryHive.h"
#include "support/TestHost.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TestHost;
using test::TextOf;

// The shell answers this value from the music folder until something is written to it; from then
// on the written text wins.
constexpr const char* kRecordedCd = "HKCU\\Software\\Microsoft\\MediaPlayer\\Preferences\\CDRecordPath";

class ShellTest : public testing::Test {
protected:
    // host must stay above shell: members are made in the order declared, and shell comes out of
    // the host's factory.
    TestHost host;
    std::unique_ptr<ShellObject> shell = host.factory->CreateShellObject("WSCRIPT.SHELL");
    fs::path Hive() const { return fs::path(host.ConfigHome()) / "velbrook/registry"; }
};

TEST_F(ShellTest, ValuesRoundTripExactly) {
    // Every round writes the same name, so rounds after the first also show that an older text is
    // fully replaced. The last sample ends in \xFF, which is not valid UTF-8 and must still come
    // back unchanged.
    for (const std::string text : {"", "C:\\Music", "a.mp3 / Live\\*\r\nsecond line\n", "\xE6\x97\xA5\xFF"}) {
        shell->regwrite("HKCU\\Software\\Velbrook\\3", text);
        EXPECT_EQ(shell->regread("HKCU\\Software\\Velbrook\\3"), text);
    }
    // The file holds the bare bytes of the last round, with no header, line end or change of
    // encoding.
    EXPECT_EQ(test::ReadText(Hive() / "HKCU/Software/Velbrook/3"), "\xE6\x97\xA5\xFF");
    // A default directory_iterator is the end, so the distance is the number of entries: 1 is the
    // file named 3.
    EXPECT_EQ(std::distance(fs::directory_iterator(Hive() / "HKCU/Software/Velbrook"), fs::directory_iterator{}), 1)
        << "no temporary file may be left beside the value";
}

TEST_F(ShellTest, MissingValuesAndNamesThatLeaveTheHiveRaise) {
    // A missing value raises instead of giving an empty text, because an empty text is itself a
    // value that can be stored.
    EXPECT_THROW(shell->regread("HKCU\\Software\\Velbrook\\1"), ScriptingError);
    // In order: a climb with "..", a slash inside a component, the root HKLM, a key without a
    // value name, and a name without a root. Reads must refuse them just as writes do.
    for (const char* name : {"HKCU\\Software\\..\\..\\evil", "HKCU\\Software\\a/b", "HKLM\\Software\\Velbrook\\1",
                             "HKCU\\Software\\Velbrook\\", "Velbrook"}) {
        EXPECT_THROW(shell->regwrite(name, "x"), ScriptingError) << name;
        EXPECT_THROW(shell->regread(name), ScriptingError) << name;
    }
    // HKCU\Software is two folders deep, so two steps up would land in the hive folder itself. Its
    // parent is checked as well.
    EXPECT_FALSE(fs::exists(Hive() / "evil"));
    EXPECT_FALSE(fs::exists(Hive().parent_path() / "evil"));
}

TEST_F(ShellTest, RecordedCdFolderComesFromTheMusicFolder) {
    EXPECT_THROW(shell->regread(kRecordedCd), ScriptingError) << "no music folder exists yet";
    fs::create_directories(host.home.Path() / "user/Music");
    EXPECT_EQ(shell->regread(kRecordedCd), TextOf(host.home / "user/Music"));
    // Nothing here creates user/Songs, yet it is answered: a folder named in user-dirs.dirs is
    // taken as it stands, while the default Music folder had to exist first.
    test::WriteText(host.ConfigHome() + "/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Songs\"\n");
    EXPECT_EQ(shell->regread(kRecordedCd), TextOf(host.home / "user/Songs"));
    shell->regwrite(kRecordedCd, "D:\\Rips");
    EXPECT_EQ(shell->regread(kRecordedCd), "D:\\Rips");
}

TEST_F(ShellTest, SpecialFolders) {
    EXPECT_EQ(shell->specialfolders(0), TextOf(host.home / "user/Desktop"));
    EXPECT_EQ(shell->specialfolders(2), TextOf(host.home / "user/.local/share/applications"));
    EXPECT_EQ(shell->specialfolders(ShellObject::kProfileFolder), TextOf(host.home / "user"));
    // A number without a folder raises instead of giving an empty path.
    EXPECT_THROW(shell->specialfolders(5), ScriptingError);
}

TEST_F(ShellTest, ShortcutIsADesktopEntryWithEscapedFields) {
    const std::string folder = host.home / "user/Desk top";
    auto shortcut = shell->CreateShortcut(TextOf(folder) + "\\Velbrook.desktop");
    shortcut->targetpath(TextOf(host.home / "opt/100% \"music\"/velbrook"));
    shortcut->iconlocation(TextOf(host.home / "opt/100% \"music\"/velbrook"));
    shortcut->save();
    const std::string text = test::ReadText(folder + "/Velbrook.desktop");
    EXPECT_NE(text.find("Name=Velbrook\n"), std::string::npos);
    // Two escapes are layered here. A percent sign is doubled so that it is not read as a field
    // code, and a quote gets a backslash whose own backslash is doubled by the escaping of string
    // values. The file therefore holds 100%% and two backslashes before each quote.
    EXPECT_NE(text.find("Exec=\"" + host.home / "opt/100%% \\\\\"music\\\\\"/velbrook\"\n"), std::string::npos) << text;
    // The program path given as the icon location does not reach the file; the entry carries a
    // themed icon name.
    EXPECT_NE(text.find("Icon=org.velbrook.Velbrook\n"), std::string::npos) << text;
    EXPECT_TRUE(fs::status(folder + "/Velbrook.desktop").permissions() == fs::perms::owner_all ||
                (fs::status(folder + "/Velbrook.desktop").permissions() & fs::perms::owner_exec) != fs::perms::none);
}

// A path that no Exec line can carry makes no shortcut at all.
TEST_F(ShellTest, ShortcutToAPathNoDesktopEntryCanStartIsRefused) {
    const std::string folder = host.home / "user/Desktop";
    // A line break would end the Exec line early, and \xFF cannot occur in the UTF-8 that a
    // desktop entry is written in.
    for (const char* name : {"line\nbreak", "raw\xFF"}) {
        auto shortcut = shell->CreateShortcut(TextOf(folder) + "\\Velbrook.desktop");
        shortcut->targetpath(TextOf(host.home / ("opt/" + std::string(name) + "/velbrook")));
        // Setting the path is accepted; the refusal comes from save, which must not leave a
        // partial entry behind.
        EXPECT_THROW(shortcut->save(), ScriptingError) << name;
        EXPECT_FALSE(fs::exists(folder + "/Velbrook.desktop")) << name;
    }
}

// A program that is not installed where menus look brings its icons along.
TEST_F(ShellTest, ShortcutOfAProgramNotInstalledInstallsItsIcons) {
    // The icons are found from the target: for prefix/bin/velbrook they lie in
    // prefix/share/icons/hicolor.
    const std::string prefix = host.home / "opt/velbrook";
    for (const char* size : {"16x16", "256x256"}) {
        // Each picture's content is its own size, so a swap of the two shows when they are read
        // back.
        test::WriteText(prefix + "/share/icons/hicolor/" + size + "/apps/org.velbrook.Velbrook.png", size);
    }
    const fs::path themed = host.home.Path() / "user/.local/share/icons/hicolor";
    auto shortcut = shell->CreateShortcut(shell->specialfolders(2) + "\\Velbrook.desktop");
    shortcut->targetpath(TextOf(prefix + "/bin/velbrook"));
    shortcut->save();
    EXPECT_EQ(test::ReadText(themed / "16x16/apps/org.velbrook.Velbrook.png"), "16x16");
    EXPECT_EQ(test::ReadText(themed / "256x256/apps/org.velbrook.Velbrook.png"), "256x256");
}

// A writer killed at any moment leaves the old text or the new one, never a mix.
TEST(RegistryHiveTest, KilledWriterNeverLeavesATornValue) {
    test::TempDir dir;
    RegistryHive hive(dir.Path());
    // At 4 MiB a write lasts long enough for a kill to fall inside it, and one repeated letter
    // makes any mix of the two differ from both.
    const std::string a(4 << 20, 'a');
    const std::string b(4 << 20, 'b');
    // Written before the first fork, so a whole value exists even if a child dies during its first
    // write.
    hive.Write("HKCU\\Software\\Velbrook\\3", a);
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no exit, so the child cannot run on into the rest of the test; the kill
            // ends it. The parent waits 20, 27, 34, 41 and 48 ms in the five rounds, to hit
            // different moments.
            for (int i = 0;; ++i) hive.Write("HKCU\\Software\\Velbrook\\3", i % 2 ? a : b);
        }
        ::usleep(20000 + round * 7000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // waitpid has already reaped the child, so nothing is writing during this read.
        const std::string value = hive.Read("HKCU\\Software\\Velbrook\\3");
        EXPECT_TRUE(value == a || value == b) << "torn value of " << value.size() << " bytes";
    }
}

}  // namespace
}  // namespace velbrook
