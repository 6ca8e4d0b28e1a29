/*
 * Drives the Options dialog from the window's menu and checks it against the numbered values in
 * the store and the options the next run would get. A test stores values first, because the window
 * takes them in at Load, then queues an answer, then triggers the menu. The dialog is modal, so
 * the trigger returns only once the queued answer has closed it. After that the test reads the
 * value files and Request(). The loudness test also builds dialogs directly, to reach a state this
 * window's host cannot give.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "copy_engine/PlayerProfile.h"
#include "gui/WindowFixture.h"
#include "main_window/OptionsDialog.h"

namespace velbrook::test {
namespace {

namespace fs = std::filesystem;

class OptionsDialogTest : public WindowFixture {
protected:
    // Answers the next Options dialog: `change` sets its controls, then OK or Cancel.
    void AnswerOptions(std::function<void(OptionsDialog&)> change, bool accept) {
        // A zero timer fires once an event loop runs, here the dialog's own. The answer is
        // therefore queued before the menu is triggered; queued after, it would come too late.
        // `change` is moved into the lambda because it outlives this call, and locals it refers to
        // must live until the trigger returns.
        QTimer::singleShot(0, [change = std::move(change), accept] {
            // The cast gives null when no modal widget is up or it is of another type. Nothing is
            // changed or closed then, so a test notices only by its later checks.
            auto* dialog = dynamic_cast<OptionsDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            change(*dialog);
            // These calls do not go through the buttons, so a greyed OK is not what holds an
            // accept back here; a test that cares looks at the button itself.
            accept ? dialog->accept() : dialog->reject();
        });
    }
};

TEST_F(OptionsDialogTest, ShowsTheStoredChoicesAndStoresThemOnlyWhenAccepted) {
    // Value 8 holds both the tick and the number: 100 ticks chkPerFolder and fills the spin box,
    // and switching the folders off stores 0.
    Store(8, "100");
    Store(11, "1");
    ASSERT_TRUE(Load());
    QAction& options = Menu("mnuOptions");
    EXPECT_EQ(options.text(), QStringLiteral("&Options…"));

    // Without this flag the checks inside the lambda would pass unnoticed if the dialog had not
    // opened.
    bool seen = false;
    AnswerOptions(
        [&](OptionsDialog& dialog) {
            seen = true;
            EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("chkFreshSongs"))->isChecked()) << "a default";
            EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("chkPerFolder"))->isChecked());
            EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("txtSongsPerFolder"))->value(), 100);
            dialog.findChild<QCheckBox*>(QStringLiteral("chkPlaylist"))->setChecked(false);
            EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("cmdForget"))->isEnabled())
                << "this window keeps no copy history";
        },
        false);
    options.trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Stored(5)) << "Cancel stores nothing";

    AnswerOptions(
        [](OptionsDialog& dialog) {
            dialog.findChild<QCheckBox*>(QStringLiteral("chkPerFolder"))->setChecked(false);
            dialog.findChild<QCheckBox*>(QStringLiteral("chkAsciiNames"))->setChecked(true);
            dialog.findChild<QSpinBox*>(QStringLiteral("txtKeepFreeMB"))->setValue(40);
        },
        true);
    options.trigger();
    // Three controls were set, yet 5 and 7 both read 1 beside 8 and 10: accepting also writes
    // choices that were left alone.
    EXPECT_EQ(ReadText(ValueFile(5)), "1");
    EXPECT_EQ(ReadText(ValueFile(7)), "1");
    EXPECT_EQ(ReadText(ValueFile(8)), "0") << "the folders are off";
    EXPECT_EQ(ReadText(ValueFile(10)), "40");
    EXPECT_EQ(ReadText(ValueFile(11)), "1");
    // Request() follows the accepted dialog without another Load.
    EXPECT_EQ(window->Request().options.keepFreeMB, 40) << "the next run takes the new choices";
}

// The pinned playlists are a list of files, one a line; a run reads them as
// it starts, and one that cannot be read stops the run before it begins.
TEST_F(OptionsDialogTest, PinnedPlaylistsAreStoredOneALineAndReadForTheRun) {
    const fs::path list = dir.Path() / "Mix.m3u8";
    WriteText(list, "a.mp3\nb.mp3\n");
    Store(40, list.string() + "\n");
    ASSERT_TRUE(Load());
    AnswerOptions(
        [&](OptionsDialog& dialog) {
            auto* pins = dialog.findChild<QPlainTextEdit*>(QStringLiteral("txtPinned"));
            // A failed ASSERT in a lambda leaves the lambda only, so the dialog is still accepted
            // and the menu call returns.
            ASSERT_NE(pins, nullptr);
            EXPECT_EQ(pins->toPlainText().toStdString(), list.string() + "\n");
            // Untidy on purpose: leading blanks, an empty line and no newline at the end. What is
            // stored has the blanks and the empty line gone and a newline after each path.
            pins->setPlainText(QString::fromStdString("  " + list.string() + "\n\n" + (dir.Path() / "x.pls").string()));
        },
        true);
    Menu("mnuOptions").trigger();
    EXPECT_EQ(ReadText(ValueFile(40)), list.string() + "\n" + (dir.Path() / "x.pls").string() + "\n");
    // Mix.m3u8 can be read, but one unreadable list empties the whole result instead of giving a
    // shorter one. The path itself was stored without the file having to exist.
    EXPECT_TRUE(window->Request().pinned.empty()) << "x.pls cannot be read: the run would be refused";
    WriteText(dir.Path() / "x.pls", "[playlist]\nFile1=c.mp3\n");
    // The same window now gets both lists, since Request() reads the files anew at each call.
    const auto pinned = window->Request().pinned;
    ASSERT_EQ(pinned.size(), 2u);
    // A list is named after its file without the extension, and the order is that of the lines.
    EXPECT_EQ(pinned[0].name, "Mix");
    EXPECT_EQ(pinned[0].songs.size(), 2u);
    EXPECT_EQ(pinned[1].name, "x");
}

// A choice that cannot be stored is told, and holds for the runs of this window.
TEST_F(OptionsDialogTest, OptionsThatCannotBeSavedAreTold) {
    // Load comes before the obstacle, so only the storing fails. The folder made below has a
    // folder inside it, so it cannot be replaced by a file or removed as an empty one.
    ASSERT_TRUE(Load());
    // A folder where the value's file goes: the registry cannot write it.
    fs::create_directories(ValueFile(10) / "in the way");
    AnswerOptions(
        [](OptionsDialog& dialog) { dialog.findChild<QSpinBox*>(QStringLiteral("txtKeepFreeMB"))->setValue(40); },
        true);
    Menu("mnuOptions").trigger();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.starts_with("The choice could not be saved")) << desktop.messages[0].text;
    // The value lives on in the window although its file could not be written.
    EXPECT_EQ(window->Request().options.keepFreeMB, 40);
}

TEST_F(OptionsDialogTest, TheFormatsTheConversionFoldersAlbumsAndBalanceAreStoredAsValues14To21) {
    Store(14, "mp3,flac");
    Store(16, "320");
    Store(18, "500");
    ASSERT_TRUE(Load());
    AnswerOptions(
        [](OptionsDialog& dialog) {
            const auto box = [&](const char* name) { return dialog.findChild<QCheckBox*>(QLatin1String(name)); };
            EXPECT_TRUE(box("chkFormatMp3")->isChecked());
            EXPECT_FALSE(box("chkFormatWma")->isChecked());
            EXPECT_TRUE(box("chkFormatFlac")->isChecked());
            EXPECT_FALSE(box("chkConvert")->isEnabled()) << "this window's host has no converter";
            // Keeping art might depend on this tick, so it is set for the check and then taken
            // back; the box stays grey either way.
            box("chkSafeTags")->setChecked(true);
            EXPECT_FALSE(box("chkKeepArt")->isEnabled()) << "nor anything to keep art with";
            box("chkSafeTags")->setChecked(false);
            // The bitrate is read from the entry's data, not its position in the list.
            EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("cmbBitrate"))->currentData().toInt(), 320);
            EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("txtCacheMB"))->value(), 500);
            // Both formats ticked by the stored "mp3,flac" go, which leaves none and greys OK.
            // Ticking another format brings OK back.
            box("chkFormatMp3")->setChecked(false);
            box("chkFormatFlac")->setChecked(false);
            auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            EXPECT_FALSE(ok->isEnabled()) << "a run copies at least one format";
            box("chkFormatVorbis")->setChecked(true);
            box("chkFormatMp3")->setChecked(true);
            EXPECT_TRUE(ok->isEnabled());
            box("chkBalanceArtists")->setChecked(true);
            box("chkAlbums")->setChecked(true);
            box("chkKeepFolders")->setChecked(true);
            EXPECT_FALSE(box("chkPerFolder")->isEnabled()) << "numbered folders and kept folders exclude each other";
        },
        true);
    Menu("mnuOptions").trigger();
    // Vorbis was ticked before MP3, yet mp3 comes first: the stored order does not follow the
    // clicks.
    EXPECT_EQ(ReadText(ValueFile(14)), "mp3,ogg");
    EXPECT_EQ(ReadText(ValueFile(15)), "0");
    EXPECT_EQ(ReadText(ValueFile(16)), "320");
    EXPECT_EQ(ReadText(ValueFile(17)), "0");
    EXPECT_EQ(ReadText(ValueFile(18)), "500");
    EXPECT_EQ(ReadText(ValueFile(19)), "1");
    EXPECT_EQ(ReadText(ValueFile(20)), "1");
    EXPECT_EQ(ReadText(ValueFile(21)), "1");
    // One bit a format: 9 is 8 + 1, so two formats are copied.
    EXPECT_EQ(window->Request().options.Formats().copied, 9u) << "MP3 and Ogg Vorbis";
}

// Even loudness: its mode and target are values 36 and 37; the target waits
// for a mode, and a build that converts nothing levels nothing.
TEST_F(OptionsDialogTest, EvenLoudnessIsChosenByModeAndTarget) {
    RunOptions options;
    options.levelLoudness = static_cast<std::int32_t>(LevelLoudness::Album);
    options.loudnessTarget = -16;
    {
        // Built directly because the window's host has no converter, which would leave the
        // loudness box grey. Chosen() reads the controls as they stand, so the dialog need not be
        // shown or accepted.
        OptionsDialog dialog(options, false, true, nullptr);
        auto* mode = dialog.findChild<QComboBox*>(QStringLiteral("cmbLevelLoudness"));
        auto* target = dialog.findChild<QComboBox*>(QStringLiteral("cmbLoudnessTarget"));
        EXPECT_EQ(mode->currentIndex(), 2);
        EXPECT_EQ(target->currentData().toInt(), -16);
        mode->setCurrentIndex(0);
        EXPECT_FALSE(target->isEnabled());
        mode->setCurrentIndex(1);
        EXPECT_TRUE(target->isEnabled());
        // Found by its data, so the test does not depend on where -23 stands in the list.
        target->setCurrentIndex(target->findData(-23));
        EXPECT_EQ(dialog.Chosen().levelLoudness, static_cast<std::int32_t>(LevelLoudness::Track));
        EXPECT_EQ(dialog.Chosen().loudnessTarget, -23);
    }
    // Only the third argument differs from the dialog above. With it false the stored Album is not
    // carried over: Chosen() gives Off.
    OptionsDialog without(options, false, false, nullptr);
    EXPECT_FALSE(without.findChild<QComboBox*>(QStringLiteral("cmbLevelLoudness"))->isEnabled());
    EXPECT_EQ(without.Chosen().levelLoudness, static_cast<std::int32_t>(LevelLoudness::Off));

    Store(36, "2");
    Store(37, "-14");
    ASSERT_TRUE(Load());
    // Accepting without touching anything still rewrites the mode from 2 to 0, while the target
    // keeps its -14 for later.
    AnswerOptions([](OptionsDialog&) {}, true);
    Menu("mnuOptions").trigger();
    EXPECT_EQ(ReadText(ValueFile(36)), "0") << "this window's host has no converter";
    EXPECT_EQ(ReadText(ValueFile(37)), "-14");
}

// Picking a player ticks what it implies; Custom's limits, tags and art among them, are stored as values 22 to 35.
TEST_F(OptionsDialogTest, APlayerPickedSetsWhatItImpliesAndCustomLimitsAreStored) {
    ASSERT_TRUE(Load());
    AnswerOptions(
        [](OptionsDialog& dialog) {
            auto* player = dialog.findChild<QComboBox*>(QStringLiteral("cmbPlayer"));
            player->setCurrentIndex(1);
            // Qt emits activated only for a user's pick, not for setCurrentIndex, so the test
            // emits it by hand. Without it the boxes below would not be ticked.
            emit player->activated(1);
            for (const char* implied : {"chkAsciiNames", "chkSafeTags", "chkPerFolder"}) {
                EXPECT_TRUE(dialog.findChild<QCheckBox*>(QLatin1String(implied))->isChecked()) << implied;
            }
            // Going on to Custom leaves the ticks of the first pick in place, which is why value
            // 31 is still 1 below.
            player->setCurrentIndex(4);
            emit player->activated(4);
            dialog.findChild<QSpinBox*>(QStringLiteral("txtMaxArtSide"))->setValue(300);
            dialog.findChild<QSpinBox*>(QStringLiteral("txtMaxArtKB"))->setValue(60);
            dialog.findChild<QComboBox*>(QStringLiteral("cmbFileSystems"))->setCurrentIndex(1);
            dialog.findChild<QCheckBox*>(QStringLiteral("chkCountOtherFiles"))->setChecked(true);
        },
        true);
    Menu("mnuOptions").trigger();
    EXPECT_EQ(ReadText(ValueFile(22)), "4");
    EXPECT_EQ(ReadText(ValueFile(31)), "1") << "player-safe tags, ticked by the car stereo";
    EXPECT_EQ(ReadText(ValueFile(32)), "300");
    EXPECT_EQ(ReadText(ValueFile(33)), "60");
    EXPECT_EQ(ReadText(ValueFile(34)), "1");
    EXPECT_EQ(ReadText(ValueFile(35)), "1");
    const PlayerLimits limits = LimitsOf(window->Request().options);
    // Only the file systems are handed over and the other limits keep their defaults, so the text
    // describes this one limit.
    EXPECT_EQ(DescribeLimits({.fileSystems = limits.fileSystems}), "reads FAT32");
    EXPECT_TRUE(limits.id3v23Latin1 && limits.baselineArt && limits.countsOtherFiles);
    EXPECT_EQ(ArtOf(limits).side, 300);
}

}  // namespace
}  // namespace velbrook::test
