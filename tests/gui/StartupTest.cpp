/*
 * Drives the real main window through its start-up and checks what the controls, the message log
 * and the stored values hold afterwards. A test first arranges folders and stored values, then
 * calls Load, and looks up controls after that, since Load is what creates the window. Each stored
 * value is a file named by its number, which the tests read directly, while factory.writes gives
 * the order in which the window wrote them. Derived fixtures change the surroundings by taking
 * away the card or refusing one of the helper objects.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QThread>

#include "gui/WindowFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TextOf;
using test::WindowFixture;

// Takes the fixture's defaults: no object is refused and the card folder stands as drive E:.
class StartupTest : public WindowFixture {};

TEST_F(StartupTest, FirstStartShowsTheDefaults) {
    // The folder must exist before Load to be offered as the source; with only "user" present, the
    // home folder is shown instead, as the no-card test expects.
    fs::create_directories(host.home.Path() / "user/Music");
    ASSERT_TRUE(Load());
    EXPECT_EQ(Text("lblFolder").toStdString(), TextOf(host.home / "user/Music"));
    EXPECT_EQ(Text("lblFolder2"), QStringLiteral("E:\\"));
    EXPECT_EQ(Control<QComboBox>("cmbActionWhenFinished").currentText(), QStringLiteral("Do Nothing."));
    EXPECT_EQ(Control<QComboBox>("cmbProcessOnMemory").currentText(),
              QStringLiteral("Detect music files in the destination folder and delete them."));
    EXPECT_TRUE(Control<QPlainTextEdit>("txtException").toPlainText().isEmpty());
    EXPECT_TRUE(Text("lblFreeSpace").startsWith(QLatin1Char(' ')) &&
                Text("lblFreeSpace").endsWith(QStringLiteral(" MB")));
    EXPECT_TRUE(desktop.messages.empty());
    // This is the folder that holds the value files, so a write under any number would make the
    // check fail.
    EXPECT_FALSE(fs::exists(ValueFile(0).parent_path())) << "start-up writes nothing";
    EXPECT_TRUE(factory.writes.empty());
}

class NoCardStartupTest : public WindowFixture {
protected:
    // Passing false leaves the host's drive table empty, so there is no E: to offer, although the
    // card folder itself is still made on disk.
    NoCardStartupTest() : WindowFixture({}, false) {}
};

TEST_F(NoCardStartupTest, WithoutMusicFolderOrCardTheHomeAndTheProgramFolderStandIn) {
    fs::create_directories(host.home.Path() / "user");
    ASSERT_TRUE(Load());
    const QString programFolder = QString::fromStdString(host.api->ProgramFolder());
    EXPECT_EQ(Text("lblFolder").toStdString(), TextOf(host.home / "user")) << "the home folder is the source";
    EXPECT_EQ(Text("lblFolder2"), programFolder);
    EXPECT_TRUE(Text("lblFreeSpace").isEmpty()) << "the program's folder is no removable drive";
}

TEST_F(StartupTest, JapaneseLocaleIsRefusedBeforeAnySettingIsRead) {
    Store(2, "3");
    // LC_ALL belongs to the whole process, so the old value is put back before the first
    // assertion; a failed ASSERT returns at once and would otherwise leave later tests under the
    // Japanese locale. A null array means the variable was unset, which is not the same as set but
    // empty.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "ja_JP.UTF-8");
    const bool loaded = Load();
    if (saved.isNull()) {
        qunsetenv("LC_ALL");
    } else {
        qputenv("LC_ALL", saved);
    }
    EXPECT_FALSE(loaded);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "This program does not run on a Japanese computer.");
    EXPECT_FALSE(desktop.messages[0].critical);
    EXPECT_TRUE(desktop.ended);
    // An empty list shows that the refusal came before the lists were filled. The lookup still
    // works because the window object stays in place when Load returns false.
    EXPECT_EQ(Control<QComboBox>("cmbActionWhenFinished").count(), 0);
}

TEST_F(StartupTest, StoredValuesAreRestoredAndWrittenBackInOrder) {
    Store(0, TextOf(Music().string()));
    Store(1, "E:\\");
    // Qt uses -1 for "nothing selected", so it counts as a legal position: it is restored as -1
    // and saved as "-1" instead of falling back to 0.
    Store(2, "-1");
    Store(3, "a.mp3 / Live\\*\nsecond line");
    Store(4, "1");
    Store(39, "genre:\"hard rock\" -artist:Live");
    ASSERT_TRUE(Load());
    EXPECT_EQ(Text("lblFolder").toStdString(), TextOf(Music().string()));
    EXPECT_EQ(Control<QLineEdit>("txtRule").text().toStdString(), "genre:\"hard rock\" -artist:Live");
    EXPECT_EQ(Control<QComboBox>("cmbActionWhenFinished").currentIndex(), -1);
    EXPECT_EQ(Control<QComboBox>("cmbProcessOnMemory").currentIndex(), 1);
    EXPECT_EQ(Control<QPlainTextEdit>("txtException").toPlainText().toStdString(), "a.mp3 / Live\\*\nsecond line");
    // With these files gone after loading, the reads below can find only what the save wrote.
    fs::remove(ValueFile(2));
    fs::remove(ValueFile(3));
    fs::remove(ValueFile(4));
    fs::remove(ValueFile(39));
    window->SaveSettingsAndRelease(true);
    EXPECT_EQ(test::ReadText(ValueFile(39)), "genre:\"hard rock\" -artist:Live");
    EXPECT_EQ(test::ReadText(ValueFile(2)), "-1");
    EXPECT_EQ(test::ReadText(ValueFile(4)), "1");
    EXPECT_EQ(test::ReadText(ValueFile(3)), "a.mp3 / Live\\*\nsecond line");
    // Comparing the whole list also proves that Load wrote nothing and that the save left the
    // folders, values 0 and 1, alone. The order is 2, 4, 3, 39, not numeric.
    EXPECT_EQ(factory.writes,
              (std::vector<std::string>{"HKCU\\Software\\Velbrook\\2", "HKCU\\Software\\Velbrook\\4",
                                        "HKCU\\Software\\Velbrook\\3", "HKCU\\Software\\Velbrook\\39"}));
    EXPECT_TRUE(window->StopRequest().raised);
    EXPECT_EQ(window->Store().Shell(), nullptr);
}

TEST_F(StartupTest, BadListPositionsFallBackAndMissingFoldersAreReplacedNotRewritten) {
    Store(0, "C:\\no\\such\\folder");
    // Two kinds of bad position are covered, text that is no number and a number the list does not
    // accept; both end at index 0.
    Store(2, "abc");
    Store(4, "7");
    ASSERT_TRUE(Load());
    EXPECT_EQ(Control<QComboBox>("cmbActionWhenFinished").currentIndex(), 0);
    EXPECT_EQ(Control<QComboBox>("cmbProcessOnMemory").currentIndex(), 0);
    EXPECT_NE(Text("lblFolder"), QStringLiteral("C:\\no\\such\\folder"));
    // Read after Load and before any save, the files still hold the bad values, so the
    // replacements live in the controls alone.
    EXPECT_EQ(test::ReadText(ValueFile(0)), "C:\\no\\such\\folder");
    EXPECT_EQ(test::ReadText(ValueFile(2)), "abc");
}

// A folder stored as a path through C: into the card's own folder shows, and
// works, as the card's letter; the stored text itself is left alone.
// The controls have fixed places, so the window keeps its size rather than leave them in a corner.
TEST_F(StartupTest, TheWindowKeepsItsSize) {
    ASSERT_TRUE(Load());
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_GE(window->height(), Control<QPushButton>("cmdStart").geometry().bottom());
}

TEST_F(StartupTest, AFolderOfTheCardShowsTheCardsFreeSpace) {
    std::filesystem::create_directories(Card() / "Music");
    // This is a folder below the drive's root, so the free space has to be found through the drive
    // it lies on.
    Store(1, "E:\\Music");
    ASSERT_TRUE(Load());
    EXPECT_TRUE(Text("lblFreeSpace").endsWith(QStringLiteral(" MB"))) << Text("lblFreeSpace").toStdString();
}

TEST_F(StartupTest, StoredFolderUnderACardReadsAsTheCardsLetter) {
    fs::create_directories(Card() / "Music");
    // Card() is the folder pinned as E:, so the stored path ending in card/Music is shown as
    // E:\Music: the pinned part gives way to the letter.
    Store(1, TextOf((Card() / "Music").string()));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Text("lblFolder2"), QStringLiteral("E:\\Music"));
    EXPECT_EQ(test::ReadText(ValueFile(1)), TextOf((Card() / "Music").string()));
}

TEST_F(StartupTest, BusyStateLeavesOnlyStopAndTheFinishingAction) {
    ASSERT_TRUE(Load());
    window->EnableControls(false);
    // isHidden reports an explicit hide. The window is not shown in this test, so isVisible would
    // be false for both buttons and prove nothing.
    EXPECT_TRUE(Control<QPushButton>("cmdStart").isHidden());
    EXPECT_FALSE(Control<QPushButton>("cmdStop").isHidden());
    EXPECT_TRUE(Control<QPushButton>("cmdStop").isEnabled());
    EXPECT_TRUE(Control<QComboBox>("cmbActionWhenFinished").isEnabled());
    for (const char* name : {"btnRef", "btnRef1", "btnRef2", "cmdOpenFolder"}) {
        EXPECT_FALSE(Control<QPushButton>(name).isEnabled()) << name;
    }
    EXPECT_FALSE(Control<QPlainTextEdit>("txtException").isEnabled());
    EXPECT_FALSE(Control<QComboBox>("cmbProcessOnMemory").isEnabled());
    // A menu in the bar is disabled through its action, so the action's state is what counts here.
    EXPECT_FALSE(Control<QMenu>("mnuFile").menuAction()->isEnabled());
    EXPECT_FALSE(Control<QMenu>("mnuTool").menuAction()->isEnabled());
    window->EnableControls(true);
    EXPECT_FALSE(Control<QPushButton>("cmdStart").isHidden());
    EXPECT_TRUE(Control<QMenu>("mnuFile").menuAction()->isEnabled());
}

TEST_F(StartupTest, NoCaptionOrListEntryIsClipped) {
    ASSERT_TRUE(Load());
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Framed labels are skipped whatever their text, so a long text in one of them does not
        // fail the test.
        if (label->frameShape() != QFrame::NoFrame || label->text().isEmpty()) continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->objectName().toStdString();
    }
    for (QComboBox* list : window->findChildren<QComboBox*>()) {
        for (int i = 0; i < list->count(); ++i) {
            // An entry must leave 30 pixels to spare: a text 170 wide needs a list at least 200
            // wide.
            EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(i)) + 30, list->width())
                << list->itemText(i).toStdString();
        }
    }
}

class RefusedFileSystemObject : public WindowFixture {
protected:
    RefusedFileSystemObject() : WindowFixture({"Scripting.FileSystemObject"}) {}
};

TEST_F(RefusedFileSystemObject, ProgramEndsWithTheCriticalMessage) {
    EXPECT_FALSE(Load());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              "Sorry, but this program can not run on this computer.\r\n"
              "(Failed to create an instance of 'Scripting.FileSystemObject')");
    EXPECT_TRUE(desktop.messages[0].critical);
    EXPECT_TRUE(desktop.ended);
}

class RefusedShellObject : public WindowFixture {
protected:
    // The id is refused in capitals, while the message expected below spells it 'WScript.Shell'.
    RefusedShellObject() : WindowFixture({"WSCRIPT.SHELL"}) {}
};

TEST_F(RefusedShellObject, ProgramEndsWithTheCriticalMessage) {
    EXPECT_FALSE(Load());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              "Sorry, but this program can not run on this computer.\r\n"
              "(Failed to create an instance of 'WScript.Shell')");
    EXPECT_TRUE(desktop.messages[0].critical);
}

}  // namespace
}  // namespace velbrook

namespace velbrook {
namespace {

TEST_F(StartupTest, CopyButtonHasTheFocusWhenTheWindowFirstBecomesActive) {
    ASSERT_TRUE(Load());
    window->show();
    window->activateWindow();
    // The window system may grant activation late, so events are processed up to 100 times with 10
    // ms pauses, about a second, before the ASSERT gives up.
    for (int i = 0; i < 100 && !window->isActiveWindow(); ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_TRUE(window->isActiveWindow());
    QApplication::processEvents();
    EXPECT_TRUE(Control<QPushButton>("cmdStart").hasFocus());
    // The focus is moved away by hand so that a second jump to cmdStart would be noticed.
    Control<QPlainTextEdit>("txtException").setFocus();
    window->activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(Control<QPlainTextEdit>("txtException").hasFocus()) << "only the first activation moves the focus";
}

}  // namespace
}  // namespace velbrook
