/*
 * Runs real copies of a few small songs onto a test card and checks what the window shows, saves
 * and asks of the desktop and the power control. A run takes place inside the click or menu call
 * that starts it, which returns when the run is over. Whatever must happen during a run is
 * therefore queued beforehand on a zero timer, which fires as the run lets events through. The
 * desktop and power objects record calls instead of acting, and the tests move the clock by hand
 * through `now` and `tick`. The step tests at the end call the window's view methods directly,
 * without a run.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QProgressBar>
#include <QShortcutEvent>
#include <QSpinBox>
#include <algorithm>
#include <functional>
#include <set>

#include "cards/TmpfsMount.h"
#include "gui/WindowFixture.h"
#include "main_window/LosslessText.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TextOf;
using test::WindowFixture;

class RunControlTest : public WindowFixture {
protected:
    // The source folder and its songs are in place before Load, since the window takes its stored
    // values then. Four songs of 700,000 bytes make 2,800,000 bytes, which the window rounds to
    // 2.7 MB. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        Store(0, TextOf(Music().string()));
        for (int i = 0; i < 4; ++i) test::WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 700000, i);
        ASSERT_TRUE(Load());
    }
    void SetDestination(const std::string& text) {
        Control<QLabel>("lblFolder2").setText(QString::fromStdString(text));
    }
};

struct RefusalRow {
    const char* name;
    const char* destination;  // empty: a folder of the computer's fixed disk
    const char* message;
};

// WithParamInterface adds only the parameter. The fixture is already a gtest Test, and
// TestWithParam would bring in a second one.
class StartRefusalTest : public RunControlTest, public testing::WithParamInterface<RefusalRow> {};

TEST_P(StartRefusalTest, RefusesTheDestinationWithItsMessage) {
    const std::string given = GetParam().destination;
    // The folder on the fixed disk is made for each test, so a row cannot name it and leaves its
    // text empty instead.
    SetDestination(given.empty() ? TextOf(dir.Path().string()) : given);
    Control<QPushButton>("cmdStart").click();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, GetParam().message);
    // A refusal comes before anything is written.
    EXPECT_TRUE(fs::is_empty(Card()));
}

// The lambda gives each case its name, which gtest wants unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Destinations, StartRefusalTest,
    testing::Values(RefusalRow{"Missing", "E:\\Missing", "The destination folder does not exist."},
                    RefusalRow{"NetworkShare", "\\\\server\\share", "The destination folder does not exist."},
                    RefusalRow{"FixedDisk", "", "Only a removal disk can be specified as the destination folder."}),
    [](const testing::TestParamInfo<RefusalRow>& row) { return std::string(row.param.name); });

TEST_F(RunControlTest, ACompleteRunLeavesTheStatusAndReturnsToIdle) {
    fs::create_directories(Card() / "Music");
    SetDestination("E:\\Music");
    Menu("mnuStart").trigger();
    EXPECT_EQ(Text("lblStatus"), QStringLiteral("The process is over."));
    // A default-made directory_iterator is the end, so the distance is the number of entries.
    EXPECT_EQ(std::distance(fs::directory_iterator(Card() / "Music"), fs::directory_iterator{}), 4);
    EXPECT_FALSE(Control<QPushButton>("cmdStart").isHidden());
    EXPECT_TRUE(Control<QPushButton>("btnRef").isEnabled());
}

// Two escaped bytes that an edit brings together are the bytes of "é":
// the run reads them so, and the box shows it before the run starts.
TEST_F(RunControlTest, PatternsAreShownAsTheRunReadsThem) {
    test::WriteFile(Music() / "\xC3\xA9" / "live.mp3", 1000, 9);
    // The x keeps the two bytes apart, so neither is valid UTF-8 alone and each becomes one
    // escaped character. Removing the character at index 1 then puts the escapes side by side, a
    // text that converting the whole name at once would not give.
    QString edited = ToQString("\xC3x\xA9\\*");
    edited.remove(1, 1);
    Control<QPlainTextEdit>("txtException").setPlainText(edited);
    fs::create_directories(Card() / "Music");
    SetDestination("E:\\Music");
    Control<QPushButton>("cmdStart").click();
    EXPECT_EQ(Control<QPlainTextEdit>("txtException").toPlainText(), QStringLiteral("\u00E9\\*"));
    // Five songs are in the source by now, so 4 on the card means the pattern matched.
    EXPECT_EQ(std::distance(fs::directory_iterator(Card() / "Music"), fs::directory_iterator{}), 4)
        << "the songs under \u00E9 were left out";
}

TEST_F(RunControlTest, StopShowsStoppingThenClearsTheStatus) {
    QString captionWhileStopping;
    // The caption has to be caught inside the run, because it is back to "&Stop" by the time the
    // click on Start returns.
    QTimer::singleShot(0, [&] {
        Control<QPushButton>("cmdStop").click();
        captionWhileStopping = Control<QPushButton>("cmdStop").text();
    });
    Control<QPushButton>("cmdStart").click();
    EXPECT_EQ(captionWhileStopping, QStringLiteral("Stopping..."));
    // A stopped run leaves the status empty, while a completed one leaves "The process is over."
    EXPECT_TRUE(Text("lblStatus").isEmpty());
    EXPECT_EQ(Control<QPushButton>("cmdStop").text(), QStringLiteral("&Stop"));
    EXPECT_FALSE(Control<QPushButton>("cmdStart").isHidden());
}

TEST_F(RunControlTest, CloseIsRefusedWhileBusyAndHonouredWhenIdle) {
    // Starts as true so that the test fails if the timer does not fire during the run.
    bool endedDuringRun = true;
    QTimer::singleShot(0, [&] {
        window->close();
        endedDuringRun = desktop.ended;
    });
    Control<QPushButton>("cmdStart").click();
    EXPECT_FALSE(endedDuringRun);
    // A refused close saves nothing either; values 2 to 4 are written by the close that succeeds.
    EXPECT_FALSE(Stored(2));
    window->close();
    EXPECT_TRUE(desktop.ended);
    EXPECT_TRUE(Stored(2) && Stored(3) && Stored(4));
}

TEST_F(RunControlTest, ExitSavesAndEnds) {
    Control<QComboBox>("cmbActionWhenFinished").setCurrentIndex(2);
    Menu("mnuExit").trigger();
    EXPECT_TRUE(desktop.ended);
    // Value 2 is the index of the finishing action, written as text.
    EXPECT_EQ(test::ReadText(ValueFile(2)), "2");
}

// How the program ends, and whether a choice it could not save is told then.
struct UnsavedAtEndRow {
    const char* name;
    int whenFinished;  // the finishing action; -1: the user picks Exit instead of a run
    bool told;
};

class UnsavedAtEndTest : public RunControlTest, public testing::WithParamInterface<UnsavedAtEndRow> {};

TEST_P(UnsavedAtEndTest, AChoiceThatCannotBeSavedIsToldUnlessTheComputerGoesDown) {
    // A folder where the patterns' value goes: the registry cannot write it.
    fs::create_directories(ValueFile(3) / "in the way");
    const UnsavedAtEndRow& row = GetParam();
    if (row.whenFinished < 0) {
        Menu("mnuExit").trigger();
    } else {
        // The action is chosen before the run, and the run's end then carries it out. In the Exit
        // row there is no run, and the box stays at its first entry.
        Control<QComboBox>("cmbActionWhenFinished").setCurrentIndex(row.whenFinished);
        Control<QPushButton>("cmdStart").click();
    }
    EXPECT_TRUE(desktop.ended);
    // For Exit, max(-1, 0) gives 0, the index of the untouched box. Only value 3 is blocked, so
    // value 2 must still be written.
    EXPECT_EQ(test::ReadText(ValueFile(2)), std::to_string(std::max(row.whenFinished, 0)))
        << "the other choices are saved";
    ASSERT_EQ(desktop.messages.size(), row.told ? 1u : 0u);
    if (row.told) {
        EXPECT_TRUE(desktop.messages[0].text.starts_with("The window's choices could not be saved"))
            << desktop.messages[0].text;
    }
}

// Standing by and powering off end the program without a message; Exit and Terminate tell the
// failure first.
INSTANTIATE_TEST_SUITE_P(Ends, UnsavedAtEndTest,
                         testing::Values(UnsavedAtEndRow{"Exit", -1, true}, UnsavedAtEndRow{"Terminate", 1, true},
                                         UnsavedAtEndRow{"StandBy", 2, false}, UnsavedAtEndRow{"PowerOff", 3, false}),
                         [](const testing::TestParamInfo<UnsavedAtEndRow>& row) { return row.param.name; });

TEST_F(RunControlTest, AReportThatCannotBeKeptIsTold) {
    // SaveRunReport now throws. The window has to catch that and put the exception's text on the
    // second line of its message.
    desktop.refuseReports = true;
    Control<QPushButton>("cmdStart").click();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              "The run's report could not be kept, so Tool > Last run report shows an older one.\r\n"
              "last-run.txt: No space left on device");
    EXPECT_EQ(Text("lblStatus"), QStringLiteral("The process is over.")) << "the run itself completed";
}

TEST_F(RunControlTest, FailedRunIsReportedAndNeverPowersOff) {
    // Changed after Load, so the window starts normally and it is the run that finds the folder
    // unreadable.
    Control<QLabel>("lblFolder").setText(QStringLiteral("C:\\no\\such\\music"));
    Control<QComboBox>("cmbActionWhenFinished").setCurrentIndex(3);
    Control<QPushButton>("cmdStart").click();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.starts_with("The source folder cannot be read.")) << desktop.messages[0].text;
    // Index 3 would power off after a complete run. A failed one leaves the computer and the
    // program up, so the message can be read and another run started.
    EXPECT_TRUE(power.calls.empty());
    EXPECT_FALSE(desktop.ended);
    EXPECT_FALSE(Control<QPushButton>("cmdStart").isHidden());
    EXPECT_EQ(Control<QPushButton>("cmdStop").text(), QStringLiteral("&Stop"));
}

TEST_F(RunControlTest, PowerOffAfterACompleteRun) {
    Control<QComboBox>("cmbActionWhenFinished").setCurrentIndex(3);
    Control<QPushButton>("cmdStart").click();
    // Comparing the whole list also rules out a second power call.
    EXPECT_EQ(power.calls, std::vector<std::string>{"PowerOff"});
    EXPECT_TRUE(desktop.ended);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(test::ReadText(ValueFile(2)), "3");
}

TEST_F(RunControlTest, TerminateSavesAndEndsWithoutPowerCalls) {
    Control<QComboBox>("cmbActionWhenFinished").setCurrentIndex(1);
    Control<QPushButton>("cmdStart").click();
    EXPECT_TRUE(desktop.ended);
    // Index 1 ends the program through the desktop alone and leaves the power control untouched.
    EXPECT_TRUE(power.calls.empty());
    EXPECT_EQ(test::ReadText(ValueFile(2)), "1");
}

TEST_F(RunControlTest, FinishingActionIsReadWhenTheRunEnds) {
    // The run starts with another action chosen. The change made while it is copying is the one
    // that counts, and index 2 asks for "Suspend".
    QTimer::singleShot(0, [this] { Control<QComboBox>("cmbActionWhenFinished").setCurrentIndex(2); });
    Control<QPushButton>("cmdStart").click();
    // Ends the test here if the change came too late and no power call was made.
    ASSERT_FALSE(power.calls.empty());
    EXPECT_EQ(power.calls, std::vector<std::string>{"Suspend"});
    EXPECT_TRUE(desktop.ended);
}

// Every run leaves a report, also one that failed; the Tool menu opens it.
TEST_F(RunControlTest, EachRunLeavesAReport) {
    test::WriteFile(Music() / "Live/l.mp3", 100, 9);
    // The pattern is written with a backslash and matches a song under a folder of the host, whose
    // paths use slashes.
    Control<QPlainTextEdit>("txtException").setPlainText(QStringLiteral("Live\\*"));
    Control<QPushButton>("cmdStart").click();
    ASSERT_EQ(desktop.reports.size(), 1u);
    const std::string& report = desktop.reports[0];
    // On Linux the report names the host's folders.
    for (const std::string& line :
         {std::string("Result: completed\n"), std::string("Songs copied: 4\n"),
          std::string("Skipped, excluded by a pattern: 1\n"), "Destination folder: " + Card().string()}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << " is not in\n" << report;
    }
    Control<QLabel>("lblFolder").setText(QStringLiteral("C:\\no\\such\\music"));
    // The menu starts this run straight after the first, with the clock not moved on. The pause
    // that swallows a late click on the button does not hold the menu back.
    Menu("mnuStart").trigger();
    ASSERT_EQ(desktop.reports.size(), 2u);
    EXPECT_NE(desktop.reports[1].find("Result: failed: The source folder cannot be read."), std::string::npos)
        << desktop.reports[1];
    EXPECT_EQ(Menu("mnuLastRunReport").text(), QStringLiteral("Last run &report…"));
}

// The report shows in a dialog of the program's own, whatever the desktop can open.
TEST_F(RunControlTest, TheReportShowsInADialogToCopyOrOpen) {
    // With no report kept there is nothing to show, so a message takes the place of the dialog.
    Menu("mnuLastRunReport").trigger();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "No run has written a report yet.");
    Control<QPushButton>("cmdStart").click();
    ASSERT_EQ(desktop.reports.size(), 1u);
    // The report's dialog is modal, so its checks are queued first. They end with reject(),
    // without which the menu call below would not return.
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtReport"));
        EXPECT_TRUE(text->isReadOnly());
        // Compared with what the desktop was given to keep, so the dialog must show the report
        // unaltered.
        EXPECT_EQ(text->toPlainText(), ToQString(desktop.reports[0]));
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCopyReport"))->click();
        EXPECT_EQ(QApplication::clipboard()->text(), ToQString(desktop.reports[0]));
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOpenReport"))->click();
        dialog->reject();
    });
    Menu("mnuLastRunReport").trigger();
    EXPECT_EQ(desktop.reportOpened, 1) << "Open in editor asks the desktop";
}

// Tool > Preview lists what a run would do now, and does none of it.
TEST_F(RunControlTest, ThePreviewListsTheRunWithoutWriting) {
    // Gives the preview a song to delete; it must still be there at the end.
    test::WriteFile(Card() / "old.mp3", 100, 9);
    QString preview;
    QTimer::singleShot(0, [&preview] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        preview = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtReport"))->toPlainText();
        // A preview keeps no report, so its dialog has no button to open one.
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("cmdOpenReport")), nullptr);
        dialog->reject();
    });
    Menu("mnuPreview").trigger();
    EXPECT_TRUE(preview.startsWith(QStringLiteral("A run now would delete 1 and copy 4 songs (2.7 MB).")))
        << preview.toStdString();
    EXPECT_TRUE(
        preview.contains(QStringLiteral("Would delete ") + QString::fromStdString((Card() / "old.mp3").string())));
    // One arrow for each planned copy, so four songs give four.
    EXPECT_EQ(preview.count(QStringLiteral(" -> ")), 4);
    EXPECT_EQ(std::distance(fs::directory_iterator(Card()), fs::directory_iterator{}), 1) << "nothing was written";
    EXPECT_TRUE(fs::exists(Card() / "old.mp3"));
    EXPECT_TRUE(desktop.reports.empty()) << "a preview is no run";
}

// Tool > Shuffle the card: the card's songs in a new order, told like a run.
TEST_F(RunControlTest, ShuffleTheCardPutsTheSongsInANewOrderAndReportsIt) {
    for (int song = 0; song < 6; ++song) test::WriteFile(Card() / ("s" + std::to_string(song) + ".mp3"), 100, song);
    // Not a song: it is left out of the count of 6 but is among the 7 entries.
    test::WriteFile(Card() / "notes.txt", 10, 9);
    Menu("mnuShuffle").trigger();
    EXPECT_EQ(Text("lblSummary"), QStringLiteral("6 songs in a new order."));
    ASSERT_EQ(desktop.reports.size(), 1u);
    EXPECT_TRUE(desktop.reports[0].starts_with("Velbrook shuffle of ")) << desktop.reports[0];
    EXPECT_EQ(std::distance(fs::directory_iterator(Card()), fs::directory_iterator{}), 7) << "the same files";
    EXPECT_FALSE(Control<QPushButton>("cmdStart").isHidden()) << "the window is ready again";

    // Stop at once: the songs out go back.
    QTimer::singleShot(0, [this] { Control<QPushButton>("cmdStop").click(); });
    // The clock counts milliseconds. This moves it on past the short pause that follows a run.
    now += 600;
    Menu("mnuShuffle").trigger();
    EXPECT_TRUE(Text("lblSummary").startsWith(QStringLiteral("Stopped after "))) << Text("lblSummary").toStdString();
    // Songs that were out when Stop came are back on the card, so the count is again 6 songs and
    // the text file.
    EXPECT_EQ(std::distance(fs::directory_iterator(Card()), fs::directory_iterator{}), 7);
    EXPECT_EQ(Menu("mnuShuffle").text(), QStringLiteral("S&huffle the card"));
}

// Under the status: a bar that moves with the chunks written (ten times a
// second at most), against the room the run can fill, and after the run one
// line of what it did.
TEST_F(RunControlTest, AProgressBarAndASummaryTellTheRun) {
    // A card of its own, whose room no other test's files change.
    const test::TmpfsMount card(Card().string(), 32 << 20);
    VELBROOK_REQUIRE_MOUNT(card);
    // The first run is stopped, to see the summary of an unfinished run before the bar is looked
    // at.
    QTimer::singleShot(0, [this] { Control<QPushButton>("cmdStop").click(); });
    Control<QPushButton>("cmdStart").click();
    EXPECT_TRUE(Text("lblSummary").startsWith(QStringLiteral("Stopped after "))) << Text("lblSummary").toStdString();
    now += 600;

    // 3 << 20 is 3,145,728 bytes. With the four songs of 700,000 that makes 5,945,728 bytes, shown
    // as 5.7 MB.
    test::WriteFile(Music() / "big.mp3", 3 << 20, 7);
    // Room for 12 MB of songs, so that a chunk of a song moves the bar.
    const auto freeMB = static_cast<int>(fs::space(Card()).available >> 20);
    QTimer::singleShot(0, [freeMB] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Keeping all but 12 MB free leaves the run that much room: with 31 MB free, 19 are kept.
        // The less room the bar stands for, the further one chunk moves it.
        dialog->findChild<QSpinBox*>(QStringLiteral("txtKeepFreeMB"))->setValue(freeMB - 12);
        dialog->accept();
    });
    Menu("mnuOptions").trigger();
    auto& bar = Control<QProgressBar>("prgCopy");
    // A set holds each position once, so its size tells how many different places the bar stood
    // at.
    std::set<int> seen;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&seen](int value) { seen.insert(value); });
    // Each look at the clock finds a tenth of a second gone: the bar may move with every chunk.
    tick = 100;
    Control<QPushButton>("cmdStart").click();
    // Stops the clock from moving by itself, which the later run with few updates depends on.
    tick = 0;
    EXPECT_EQ(bar.value(), bar.maximum()) << "a completed run fills the bar";
    // The total is matched by its first digit only, since the exact room depends on what the file
    // system takes for itself.
    EXPECT_TRUE(bar.text().startsWith(QStringLiteral("5 songs, 5.7 MB of 1"))) << bar.text().toStdString();
    // Five songs could give about one position each; more than 12 needs steps inside a song.
    EXPECT_GT(seen.size(), 12u) << "the bar moves within the songs, not once a song";
    EXPECT_EQ(Text("lblSummary"), QStringLiteral("5 songs (5.7 MB) copied."));
    EXPECT_EQ(Text("lblStatus"), QStringLiteral("The process is over.")) << "the status text stays as it was";
    now += 600;

    // With the clock standing still, the bar shows the run's first figures and its last, not each chunk.
    seen.clear();
    Control<QPushButton>("cmdStart").click();
    // The same five songs as before, but no time passes between the chunks, so nearly all the
    // updates in between are held back.
    EXPECT_LE(seen.size(), 3u);
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_TRUE(bar.text().startsWith(QStringLiteral("5 songs, 5.7 MB of 1"))) << bar.text().toStdString();
    now += 600;

    Control<QLabel>("lblFolder").setText(QStringLiteral("C:\\no\\such\\music"));
    // This run fails before it copies anything, hence 0 songs in the summary, which points to the
    // report for the reason.
    Control<QPushButton>("cmdStart").click();
    EXPECT_EQ(Text("lblSummary"),
              QStringLiteral("Failed after 0 songs (0.0 MB) copied \u2014 see Tool \u2192 Last run report\u2026"));
}

// A click meant for Stop that lands just after the run ended starts nothing.
TEST_F(RunControlTest, CopyFilesIgnoresALateStopClick) {
    Control<QPushButton>("cmdStart").click();
    ASSERT_EQ(desktop.reports.size(), 1u);
    // The clock has not moved since the run ended, so this click is taken for a late one on Stop
    // and dropped. 600 ms later the same click starts a run.
    Control<QPushButton>("cmdStart").click();
    EXPECT_EQ(desktop.reports.size(), 1u) << "a second run started at once";
    now += 600;
    Control<QPushButton>("cmdStart").click();
    EXPECT_EQ(desktop.reports.size(), 2u);
}

// Stop's access key raises the stop at once, before the current song is done.
TEST_F(RunControlTest, AccessKeyStopsAsPromptlyAsAClick) {
    // At 8 MiB this song gives the run plenty left to copy when the key arrives.
    test::WriteFile(Music() / "big.mp3", 8 << 20, 77);
    QString captionRightAfter;
    // Tells a timer that did not fire from a caption that is wrong.
    bool pressed = false;
    QTimer::singleShot(0, [&] {
        // Sent straight to the button as Qt would send it for Alt+S. By default a Qt button
        // answers a shortcut with an animated click, which releases a moment later, so the caption
        // is read at once to show that Stop does not wait for it.
        QShortcutEvent shortcut(QKeySequence(QStringLiteral("Alt+S")), 0);
        QApplication::sendEvent(&Control<QPushButton>("cmdStop"), &shortcut);
        captionRightAfter = Control<QPushButton>("cmdStop").text();
        pressed = true;
    });
    Control<QPushButton>("cmdStart").click();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(captionRightAfter, QStringLiteral("Stopping...")) << "the access key waited for an animated click";
    EXPECT_EQ(desktop.reports.size(), 1u);
    EXPECT_NE(desktop.reports[0].find("Result: stopped"), std::string::npos) << desktop.reports[0];
}

// One step of a run: `tell` calls the view as the run would, and `status` is the exact text the
// label must then show, line break included.
struct StepRow {
    const char* name;
    std::function<void(RunView&)> tell;
    const char* status;
};

// Built on WindowFixture and not on RunControlTest, since these cases need neither songs nor a
// card.
class RunStepTest : public WindowFixture, public testing::WithParamInterface<StepRow> {};

// Each step of a run reads in the window as the status it always had.
TEST_P(RunStepTest, ShowsTheStepAsItsStatus) {
    ASSERT_TRUE(Load());
    // The window is itself the RunView that a run reports to, so it can be handed over directly.
    GetParam().tell(*window);
    EXPECT_EQ(Text("lblStatus").toStdString(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RunStepTest,
    testing::Values(StepRow{"Searching", [](RunView& view) { view.SearchingFolder("D:\\Music\\Rock"); },
                            "Searching for mp3 files and wma files in the source folder.\r\nD:\\Music\\Rock"},
                    StepRow{"Surveying", [](RunView& view) { view.SurveyingCard(); },
                            "Deleting mp3 files and wma files in the destination folder."},
                    StepRow{"Deleting", [](RunView& view) { view.DeletingSong("E:\\old.mp3"); },
                            "\xE8\xBB\xA2\xE9\x80\x81\xE5\x85\x88\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"
                            "\xE3\x81\xAEmp3,wma\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE5\x89"
                            "\x8A\xE9\x99\xA4\xE4\xB8\xAD\r\nE:\\old.mp3"},
                    StepRow{"Drawing", [](RunView& view) { view.Drawing(); }, "Processing... Wait for a while."},
                    StepRow{"CopyingNew", [](RunView& view) { view.SongStarted(CopyPhase::NewToTheCard, "D:\\a.mp3"); },
                            "Copying non-duplicable file...\r\nD:\\a.mp3"},
                    StepRow{"CopyingAny", [](RunView& view) { view.SongStarted(CopyPhase::Any, "D:\\a.mp3"); },
                            "Copying duplicable file...\r\nD:\\a.mp3"},
                    StepRow{"Done",
                            [](RunView& view) {
                                // Puts a status there first. Without it the label might be empty
                                // from the start and StepDone would prove nothing.
                                view.Drawing();
                                view.StepDone();
                            },
                            ""}),
    [](const testing::TestParamInfo<StepRow>& row) { return std::string(row.param.name); });

TEST_F(RunControlTest, FreeSpaceReadsInMegabytesOrNothing) {
    window->FreeSpace(1800);
    EXPECT_EQ(Text("lblFreeSpace"), QStringLiteral(" 1800 MB"));
    // Comes after a real figure, so the check shows that the old number is cleared and not left
    // standing.
    window->FreeSpace(std::nullopt);
    EXPECT_TRUE(Text("lblFreeSpace").isEmpty()) << "a card that cannot be read shows no room";
}

}  // namespace
}  // namespace velbrook
