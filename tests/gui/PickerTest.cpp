/*
 * Presses the window's browse buttons and menu entries, with prepared answers in place of a user
 * in the folder browser. SetUp creates a source with one folder and one file, stores it and loads
 * the window, so each test begins with a source chosen. AnswerBrowser sets the path that the next
 * browser returns, with an empty text for Cancel, and has to come before the click that opens it.
 * The results are read from the labels, the exclusion box, the value files and the lists kept in
 * `desktop`.
 */
#include <gtest/gtest.h>

#include "gui/WindowFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TextOf;
using test::WindowFixture;

class PickerTest : public WindowFixture {
protected:
    void SetUp() override {
        fs::create_directories(Music() / "Live");
        test::WriteFile(Music() / "a.mp3", 10);
        // Value 0 is the source folder; it is stored before Load so that the window starts with
        // it.
        Store(0, TextOf(Music().string()));
        ASSERT_TRUE(Load());
    }
    QString Exclusions() { return Control<QPlainTextEdit>("txtException").toPlainText(); }
    void SetExclusions(const char* text) {
        Control<QPlainTextEdit>("txtException").setPlainText(QString::fromUtf8(text));
    }
    std::string MusicText(const std::string& name) { return TextOf((Music() / name).string()); }
};

TEST_F(PickerTest, ExclusionEntriesAreRelativeToTheSource) {
    AnswerBrowser(MusicText("Live"));
    Control<QPushButton>("btnRef1").click();
    // A folder is entered as its name with \* after it, which covers its contents; a file is
    // entered as its name alone.
    EXPECT_EQ(Exclusions(), QStringLiteral("Live\\*"));
    EXPECT_EQ(browserTitles.back(), "Specify the path not to be copied.");
    EXPECT_EQ(browserStarts.back(), TextOf(Music().string()));
    // The space at the end is not doubled when the separator " / " is added.
    SetExclusions("x.mp3 ");
    AnswerBrowser(MusicText("a.mp3"));
    Control<QPushButton>("btnRef1").click();
    EXPECT_EQ(Exclusions(), QStringLiteral("x.mp3 / a.mp3"));
    // A box with nothing but spaces counts as empty, so the entry gets no separator before it.
    SetExclusions("   ");
    AnswerBrowser(MusicText("Live"));
    Control<QPushButton>("btnRef1").click();
    EXPECT_EQ(Exclusions(), QStringLiteral("Live\\*"));
}

// `name` goes into the test's name, `folder` is created and picked, and `entry` is the text
// expected in the box.
struct PickedRow {
    const char* name;
    const char* folder;
    const char* entry;
};

// Takes the parameter from WithParamInterface, because TestWithParam would bring in testing::Test
// a second time beside the one in PickerTest.
class PickedNameTest : public PickerTest, public testing::WithParamInterface<PickedRow> {};

// Names with wildcard characters are picked as themselves: the entry must
// exclude exactly the picked item when the run matches it.
TEST_P(PickedNameTest, WildcardCharactersAreEscaped) {
    fs::create_directories(Music() / GetParam().folder);
    SetExclusions("");
    AnswerBrowser(MusicText(GetParam().folder));
    Control<QPushButton>("btnRef1").click();
    EXPECT_EQ(Exclusions(), QString::fromUtf8(GetParam().entry));
}

// A special character is put in brackets, as a set of one: # becomes [#] and [ becomes [[]. The
// closing bracket in [Demo] needs nothing, since it stands outside a set. The \* at the end is the
// folder's wildcard and stays bare.
INSTANTIATE_TEST_SUITE_P(Names, PickedNameTest,
                         testing::Values(PickedRow{"Hash", "Live #2", "Live [#]2\\*"},
                                         PickedRow{"Bracket", "[Demo]", "[[]Demo]\\*"},
                                         PickedRow{"QuestionAndStar", "Why?*", "Why[?][*]\\*"}),
                         [](const testing::TestParamInfo<PickedRow>& row) { return std::string(row.param.name); });

TEST_F(PickerTest, ExclusionOutsideTheSourceIsRefused) {
    SetExclusions("keep");
    AnswerBrowser(TextOf(Card().string()));
    Control<QPushButton>("btnRef1").click();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Specifty path in the source folder.");
    // Relative to itself the source has no name, so there is no entry to make. The box keeps its
    // text through both refusals.
    AnswerBrowser(TextOf(Music().string()));
    Control<QPushButton>("btnRef1").click();
    EXPECT_EQ(desktop.messages.size(), 2u) << "the source folder itself is refused";
    EXPECT_EQ(Exclusions(), QStringLiteral("keep"));
}

TEST_F(PickerTest, DriveRootSourceTakesNoSecondBackslash) {
    // The button goes by the source shown in the label. This one already ends in a backslash, so
    // E:\b.mp3 must lose three characters; cutting a fourth for a separator would leave .mp3.
    Control<QLabel>("lblFolder").setText(QStringLiteral("E:\\"));
    // Card() is the folder behind E:, so this is the file picked next.
    test::WriteFile(Card() / "b.mp3", 10);
    AnswerBrowser("E:\\b.mp3");
    Control<QPushButton>("btnRef1").click();
    EXPECT_EQ(Exclusions(), QStringLiteral("b.mp3"));
}

TEST_F(PickerTest, NewSourceIsStoredAtOnceAndClearsTheExclusions) {
    SetExclusions("Live\\*");
    AnswerBrowser(TextOf(Music().string()));
    Control<QPushButton>("btnRef").click();
    EXPECT_EQ(Exclusions(), QStringLiteral("Live\\*")) << "the same folder keeps them";
    // Entries are relative to the source, so those made for the old folder do not carry over to a
    // different one.
    fs::create_directories(dir.Path() / "other");
    AnswerBrowser(TextOf((dir.Path() / "other").string()));
    Control<QPushButton>("btnRef").click();
    EXPECT_EQ(Text("lblFolder").toStdString(), TextOf((dir.Path() / "other").string()));
    EXPECT_EQ(test::ReadText(ValueFile(0)), TextOf((dir.Path() / "other").string()));
    EXPECT_TRUE(Exclusions().isEmpty());
}

TEST_F(PickerTest, CancelChangesNothingButTheDestinationRefreshesFreeSpace) {
    // Emptied first, so any text found afterwards was written by the click, cancelled or not.
    Control<QLabel>("lblFreeSpace").clear();
    AnswerBrowser("");
    Control<QPushButton>("btnRef2").click();
    EXPECT_EQ(Text("lblFolder2"), QStringLiteral("E:\\"));
    EXPECT_FALSE(Stored(1));
    EXPECT_FALSE(Text("lblFreeSpace").isEmpty());
    EXPECT_EQ(browserTitles.back(), "Specify the destination folder.");
    EXPECT_EQ(browserStarts.back(), "E:\\");
    fs::create_directories(Card() / "Music");
    // Stored after the window was loaded, so it is the click that has to empty it.
    Store(12, "uuid:1234-5678");
    AnswerBrowser("E:\\Music");
    Control<QPushButton>("btnRef2").click();
    EXPECT_EQ(Text("lblFolder2"), QStringLiteral("E:\\Music"));
    EXPECT_EQ(test::ReadText(ValueFile(1)), "E:\\Music");
    EXPECT_EQ(test::ReadText(ValueFile(12)), "") << "the card the command line saved is no longer the destination";
}

TEST_F(PickerTest, OpenFolderAndWebPage) {
    Control<QPushButton>("cmdOpenFolder").click();
    EXPECT_EQ(desktop.openedFolders, std::vector<std::string>{"E:\\"});
    // A destination that is not on the disk leads to a message instead of an opened folder.
    Control<QLabel>("lblFolder2").setText(QStringLiteral("E:\\gone"));
    Control<QPushButton>("cmdOpenFolder").click();
    EXPECT_EQ(desktop.messages.back().text, "The destination folder does not exist.");
    Menu("mnuWebSite").trigger();
    ASSERT_EQ(desktop.openedPages.size(), 1u);
    EXPECT_EQ(desktop.openedPages[0], "file:///usr/share/velbrook/guide/index.html");
}

TEST_F(PickerTest, MenuShortcutIsMadeOnceAndDeleted) {
    const fs::path entry = host.home.Path() / "user/.local/share/applications/Velbrook.desktop";
    Menu("mnuMakeShortcutInStartProgram").trigger();
    EXPECT_EQ(Text("lblStatus").toStdString(), "The shortcut was made in " + entry.parent_path().string());
    // Made a second time on purpose: the count below must still find one file in the folder.
    Menu("mnuMakeShortcutInStartProgram").trigger();
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator{}), 1);
    const std::string text = test::ReadText(entry);
    // This link leads to the running program, here the test itself, which is what the shortcut has
    // to start. The quotes keep a path with spaces together as one argument.
    EXPECT_NE(text.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\""), std::string::npos) << text;
    // The shell returns 0 when the tool is found. A computer without it fails the test, so the
    // check cannot be left out unnoticed.
    if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0);
    } else {
        ADD_FAILURE() << "desktop-file-validate is not installed";
    }
    Menu("mnuDeleteShortcutInStartProgram").trigger();
    EXPECT_FALSE(fs::exists(entry));
    // There is nothing left to delete, and that must pass quietly: the last expectation allows no
    // message from the whole test.
    Menu("mnuDeleteShortcutInStartProgram").trigger();
    Menu("mnuMakeShortCutOnDesktop").trigger();
    EXPECT_TRUE(fs::exists(host.home.Path() / "user/Desktop/Velbrook.desktop"));
    EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace velbrook
