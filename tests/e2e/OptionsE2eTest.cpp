/*
 * Runs the program with chosen options on mounted cards and judges it by what the card then holds:
 * companion files, name and folder limits, free room, playlists, remembered songs and numbered
 * folders. A test first adds songs, puts old files on the card and stores settings, because
 * loading the window and pressing Copy starts from that state. The window's started list then
 * gives the copies in order, and resetting the window allows another run on the same card. Dialogs
 * block the action that opens them, so the code that drives one is queued on a timer beforehand.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <set>

#include "common/PathText.h"
#include "copy_engine/Playlist.h"
#include "e2e/E2eFixture.h"
#include "settings/OptionTable.h"

namespace velbrook::test {
namespace {

namespace fs = std::filesystem;

// The Options dialog's choices, stored as the user left them, on real cards.
class OptionsTest : public E2eFixture {
protected:
    // With beforeCopying 0 the run deletes the card's old songs first, with 1 it keeps them.
    // Finishing 0 leaves the program open, so the window can still be examined. The ASSERTs return
    // from this helper only: after a failed run the calling test still goes on to its own
    // expectations.
    void Run(const RunOptions& options, int beforeCopying = 0, const std::string& exclusions = "") {
        Settings settings;
        settings.finishing = 0;
        settings.beforeCopying = beforeCopying;
        settings.exclusions = exclusions;
        settings.options = options;
        LoadWindow(settings);
        PressCopy();
        ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
        ASSERT_EQ(Status(), "The process is over.");
    }
};

TEST_P(OptionsTest, CompanionFilesAreNeitherMusicNorSongsOnTheCard) {
    library.Add("Mac/._Tune.mp3", 4000, 5);
    library.Add("Mac/Tune.mp3", 4000, 6);
    WriteFile(Destination() / "Old.mp3", 3000, 1);
    WriteFile(Destination() / "._Old.mp3", 300, 2);
    WriteFile(Destination() / "._Stray.mp3", 300, 3);
    // The library's own songs lie under Artist folders, so this pattern leaves just the two Mac
    // files as candidates. A test that needs a small, known set of songs excludes them the same
    // way.
    Run(DefaultRunOptions(), 0, "Artist*");
    EXPECT_FALSE(fs::exists(Destination() / "Old.mp3"));
    EXPECT_FALSE(fs::exists(Destination() / "._Old.mp3")) << "a deleted song's companion goes with it";
    EXPECT_TRUE(fs::exists(Destination() / "._Stray.mp3")) << "no song of that name was deleted";
    EXPECT_TRUE(fs::exists(Destination() / "Tune.mp3"));
    EXPECT_FALSE(fs::exists(Destination() / "._Tune.mp3")) << "a companion in the source is no music";
}

// A custom player's limits on a real card: folders of three songs, two
// folders in all, plain names of at most 16 bytes. On a FAT32 card the
// image's own directory is read back after the run (TearDown).
TEST_P(OptionsTest, ACustomPlayersLimitsHoldOnTheCard) {
    // Each name has 23 bytes, and they differ only in the last digit before the ending. Cut to 16
    // bytes with .mp3 kept, all eight would read "Long title n.mp3", so the run has to make them
    // distinct. Eight songs also exceed the 2 x 3 places, which leaves two of them without room.
    for (int i = 0; i < 8; ++i) library.Add("Many/Long title number " + std::to_string(i) + ".mp3", 3000, 40 + i);
    Store(kPlayerSetting, "4");
    Store(kMaxFoldersSetting, "2");
    Store(kMaxNameBytesSetting, "16");
    Store(kNameCharactersSetting, "3");
    RunOptions options = DefaultRunOptions();
    options.songsPerFolder = 3;
    Run(options, 0, "Artist*");
    const auto plain = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'; };
    // One set serves both folders, so a name used in 001 and again in 002 would leave fewer than
    // six entries.
    std::set<std::string> names;
    for (const char* folder : {"001", "002"}) {
        for (const auto& entry : fs::directory_iterator(Destination() / folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_LE(name.size(), 16u) << name;
            EXPECT_TRUE(std::ranges::all_of(name, plain)) << name;
            names.insert(name);
        }
    }
    EXPECT_EQ(names.size(), 6u) << "three songs in each folder, under names of their own";
    EXPECT_FALSE(fs::exists(Destination() / "003"));
    ExpectNoUnfinishedCopy();

    // Tool > Check the card finds nothing the player would not play.
    QString report;
    // Queued before the trigger below, which does not return while the modal dialog is open; the
    // timer fires inside the dialog's own event loop. Without reject() the test would hang there.
    // If the dialog is not found, the ASSERT leaves only the lambda, and the empty report then
    // fails the checks that follow.
    QTimer::singleShot(0, [&report] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        report = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtReport"))->toPlainText();
        dialog->reject();
    });
    window->findChild<QAction*>(QStringLiteral("mnuCheckCard"))->trigger();
    EXPECT_TRUE(report.contains(QStringLiteral("6 songs"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("The player plays and shows all of it.\n"))) << report.toStdString();
}

// A car stereo reads FAT32 only: an exFAT card is refused before anything on
// it changes; a card whose file system cannot be told (tmpfs) is filled.
TEST_P(OptionsTest, ACarStereoGetsNoCardOfAFileSystemItCannotRead) {
    library.Add("Many/Song.mp3", 3000, 1);
    WriteFile(Destination() / "Old.mp3", 3000, 2);
    Store(kPlayerSetting, "1");
    Settings settings;
    settings.finishing = 0;
    settings.exclusions = "Artist*";
    settings.options = DefaultRunOptions();
    LoadWindow(settings);
    // With a converter, art can be kept for player-safe copies without converting.
    bool seen = false;
    // The art box follows the safe-tags box while converting stays off. The flag is set after the
    // last check, so the test also fails when the timer never ran or a lookup ended the lambda
    // early.
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const auto box = [dialog](const char* name) { return dialog->findChild<QCheckBox*>(QLatin1String(name)); };
        ASSERT_FALSE(box("chkConvert")->isChecked());
        box("chkSafeTags")->setChecked(true);
        EXPECT_TRUE(box("chkKeepArt")->isEnabled());
        box("chkSafeTags")->setChecked(false);
        EXPECT_FALSE(box("chkKeepArt")->isEnabled());
        seen = true;
        dialog->reject();
    });
    window->findChild<QAction*>(QStringLiteral("mnuOptions"))->trigger();
    EXPECT_TRUE(seen);
    PressCopy();
    // The old song tells the two outcomes apart: a refused card still has it, which shows that the
    // check comes before the deletion, while a card that is filled has lost it.
    if (card->Kind().find("exFAT") != std::string::npos) {
        ExpectFailedRun("The card's file system is exFAT, and the player reads FAT32 only.");
        EXPECT_TRUE(fs::exists(Destination() / "Old.mp3")) << "nothing deleted";
        return;
    }
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    EXPECT_TRUE(fs::exists(Destination() / "001/Song.mp3")) << "in the car's numbered folders";
    EXPECT_FALSE(fs::exists(Destination() / "Old.mp3"));
}

TEST_P(OptionsTest, CompanionsAreSongsWhenNotSkipped) {
    library.Add("Mac/._Tune.mp3", 4000, 5);
    WriteFile(Destination() / "._Old.mp3", 300, 2);
    RunOptions options = DefaultRunOptions();
    // With the option off, a name starting with "._" is treated like any other song, both when the
    // source is searched and when the card's old music is deleted.
    options.skipCompanions = false;
    Run(options, 0, "Artist*");
    EXPECT_TRUE(fs::exists(Destination() / "._Tune.mp3"));
    EXPECT_FALSE(fs::exists(Destination() / "._Old.mp3")) << "deleted as the song it then is";
}

TEST_P(OptionsTest, TheMarginIsKeptFree) {
    RunOptions options = DefaultRunOptions();
    options.keepFreeMB = 3;
    Run(options);
    struct statvfs info {};
    ASSERT_EQ(::statvfs(CardRoot().c_str(), &info), 0);
    // f_bavail counts blocks of f_frsize bytes: 768 free blocks of 4096 bytes make exactly 3.0 MB.
    const double freeMB = static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize) / 1048576.0;
    EXPECT_GE(freeMB, 2.5) << "3 MB were to stay free, give or take the label's rounding";
    // A card that received nothing would pass the margin check as well, so at least one file must
    // be there.
    EXPECT_FALSE(DestinationNames().empty());
}

TEST_P(OptionsTest, ThePlaylistListsKeptSongsThenTheRunsInWrittenOrder) {
    // The kept songs are written b before a, so the expected a, b order cannot come from the order
    // in which they were made. Run() gets beforeCopying 1 below, or both would be deleted.
    WriteFile(Destination() / "b kept.mp3", 3000, 1);
    WriteFile(Destination() / "a kept.mp3", 3000, 2);
    for (int i = 1; i <= 5; ++i) library.Add("Extra/x" + std::to_string(i) + ".mp3", 3000, i);
    RunOptions options = DefaultRunOptions();
    options.playlist = true;
    Run(options, 1, "Artist*");
    const std::string text = ReadText(Destination() / kPlaylistName);
    ASSERT_TRUE(text.starts_with("#EXTM3U\na kept.mp3\nb kept.mp3\n")) << text;
    std::vector<std::string> written;
    for (const auto& [phase, source] : window->started) written.push_back(GetFileName(source));
    std::string expected = "#EXTM3U\na kept.mp3\nb kept.mp3\n";
    for (const auto& name : written) expected += name + "\n";
    EXPECT_EQ(text, expected);
    // The three extra files are the two kept songs and the playlist itself.
    EXPECT_EQ(DestinationNames().size(), written.size() + 3) << "the songs and the playlist";
    // FAT32 and exFAT store no Unix permissions, so only tmpfs can show them. The process's mask
    // can be read only by setting it, hence the call that puts it back at once. With a mask of 022
    // the playlist must have mode 0644.
    if (GetParam() == "tmpfs") {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        EXPECT_EQ(fs::status(Destination() / kPlaylistName).permissions(), fs::perms(0666 & ~mask))
            << "readable as a song is";
    }
}

TEST_P(OptionsTest, NoPlaylistWithoutTheOption) {
    Run(DefaultRunOptions());
    EXPECT_FALSE(fs::exists(Destination() / kPlaylistName));
}

// Fresh songs: a fill brings songs the card has not had before, while there are any.
class FreshSongsTest : public OptionsTest {
protected:
    // The songs a run copied, by file name, in order.
    std::vector<std::string> CopiedByLastRun() const {
        std::vector<std::string> names;
        for (const auto& [phase, source] : window->started) names.push_back(GetFileName(source));
        return names;
    }
    std::size_t Remembered() const {
        std::size_t lines = 0;
        // Each file in the folder has one line that is no song, so 13 line ends count as 12 songs.
        // The folder must exist, because directory_iterator throws when it does not.
        for (const auto& entry : fs::directory_iterator(dir.Path() / "data/velbrook/copied")) {
            const std::string text = ReadText(entry.path());
            lines += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) - 1;
        }
        return lines;
    }
    void Fill() {
        // Drops the previous window together with its started list, so a test must take
        // CopiedByLastRun() before it calls Fill() again. The card and the remembered songs carry
        // over.
        window.reset();
        Run(DefaultRunOptions(), 0, "Artist*");
    }
};

TEST_P(FreshSongsTest, ASecondFillBringsNoneOfTheFirstWhileOthersRemain) {
    for (int i = 0; i < 40; ++i) library.Add("Fresh/f" + std::to_string(i) + ".mp3", 1 << 20, i);
    Fill();
    const std::vector<std::string> first = CopiedByLastRun();
    // Both bounds matter: the first fill must leave enough songs over for the second to differ,
    // and must copy enough for a repeat to show.
    ASSERT_GT(first.size(), 10u);
    ASSERT_LT(first.size(), 30u) << "the card holds only part of the library";
    EXPECT_EQ(Remembered(), first.size());

    Fill();
    const std::vector<std::string> second = CopiedByLastRun();
    // If the first fill took 25 songs, 15 are fresh: the second must copy at least 15, and its
    // first 15 must all be new. Songs after those may repeat.
    const std::size_t fresh = 40 - first.size();
    ASSERT_GE(second.size(), std::min(fresh, first.size()));
    for (std::size_t i = 0; i < std::min(fresh, second.size()); ++i) {
        EXPECT_EQ(std::count(first.begin(), first.end(), second[i]), 0) << second[i] << " came again too soon";
    }

    // Every song has been on the card now: the memory starts over with this fill.
    Fill();
    EXPECT_EQ(Remembered(), CopiedByLastRun().size());

    // Forgetting is chosen in Tool > Options and happens with OK only.
    const auto forgetAnd = [this](bool accept) {
        QTimer::singleShot(0, [accept] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QPushButton*>(QStringLiteral("cmdForget"))->click();
            accept ? dialog->accept() : dialog->reject();
        });
        window->findChild<QAction*>(QStringLiteral("mnuOptions"))->trigger();
    };
    forgetAnd(false);
    EXPECT_EQ(Remembered(), CopiedByLastRun().size()) << "Cancel keeps the memory";
    forgetAnd(true);
    EXPECT_EQ(Remembered(), 0u);
}

TEST_P(FreshSongsTest, WithoutTheOptionNothingIsRemembered) {
    RunOptions options = DefaultRunOptions();
    options.freshSongs = false;
    Run(options);
    // The folder itself must be absent; Remembered() could not show this, since it needs the
    // folder to exist.
    EXPECT_FALSE(fs::exists(dir.Path() / "data/velbrook/copied"));
}

// TEST_P cases belong to the fixture they name, so a derived fixture needs its own instantiation;
// without this line its cases would run on no card.
INSTANTIATE_TEST_SUITE_P(Cards, FreshSongsTest, CardKinds(), CardKindName);

// Numbered folders of at most N songs, for stereos that read only so many per folder.
class NumberedFoldersTest : public OptionsTest {
protected:
    static RunOptions PerFolder(std::int32_t songs) {
        RunOptions options = DefaultRunOptions();
        options.songsPerFolder = songs;
        return options;
    }
    std::size_t SongsIn(const std::string& folder) const {
        std::size_t songs = 0;
        // Counts every regular file, pictures included, which is why a folder with cover.jpg is
        // expected to hold 5 + 1.
        for (const auto& entry : fs::directory_iterator(Destination() / folder)) songs += entry.is_regular_file();
        return songs;
    }
    void AddSongs(int count) {
        // Songs of 200 bytes keep the card from filling up, so the folder limit alone decides
        // where each one goes.
        for (int i = 0; i < count; ++i) library.Add("Many/s" + std::to_string(i) + ".mp3", 200, i);
    }
};

TEST_P(NumberedFoldersTest, SongsFillTheFoldersInOrder) {
    AddSongs(250);
    WriteFile(Destination() / "Other/keep.mp3", 100, 1);
    Run(PerFolder(100), 0, "Artist*");
    EXPECT_EQ(SongsIn("001"), 100u);
    EXPECT_EQ(SongsIn("002"), 100u);
    EXPECT_EQ(SongsIn("003"), 50u);
    EXPECT_FALSE(fs::exists(Destination() / "004"));
    EXPECT_TRUE(fs::exists(Destination() / "Other/keep.mp3")) << "nothing else under the destination is touched";
    ExpectNoUnfinishedCopy();
}

TEST_P(NumberedFoldersTest, DetectingCountsTheFoldersSongsAndDeletingEmptiesThem) {
    AddSongs(12);
    // Folder 001 starts with two songs and 002 with one; the picture takes no song's place, and
    // 1000 is outside the numbering. Detecting therefore leaves 3 places in 001 and 4 in 002, and
    // the last 4 new songs go to 003.
    WriteFile(Destination() / "001/s0.mp3", 200, 0);
    WriteFile(Destination() / "001/old.mp3", 100, 1);
    WriteFile(Destination() / "001/cover.jpg", 100, 2);
    WriteFile(Destination() / "002/old2.mp3", 100, 3);
    WriteFile(Destination() / "1000/odd.mp3", 100, 4);
    Run(PerFolder(5), 1, "Artist*");
    EXPECT_EQ(SongsIn("001"), 5u + 1) << "filled up to 5 songs, its picture kept";
    EXPECT_EQ(SongsIn("002"), 5u);
    EXPECT_EQ(SongsIn("003"), 4u) << "s0 was on the card already: 11 new songs, 3 and 4 of them in 001 and 002";
    EXPECT_FALSE(fs::exists(Destination() / "003/s0.mp3"));

    window.reset();
    // Deleting clears the numbered folders of songs first, s0 among them, so all 12 songs are
    // placed anew as 5, 5 and 2.
    Run(PerFolder(5), 0, "Artist*");
    EXPECT_FALSE(fs::exists(Destination() / "001/old.mp3"));
    EXPECT_FALSE(fs::exists(Destination() / "002/old2.mp3"));
    EXPECT_TRUE(fs::exists(Destination() / "001/cover.jpg"));
    EXPECT_TRUE(fs::exists(Destination() / "1000/odd.mp3")) << "not a numbered folder";
    EXPECT_EQ(SongsIn("001"), 5u + 1);
    EXPECT_EQ(SongsIn("002"), 5u);
    EXPECT_EQ(SongsIn("003"), 2u);
}

TEST_P(NumberedFoldersTest, ASourceInsideANumberedFolderIsRefused) {
    // The song gives the source something to copy, and its survival shows that the refusal comes
    // before any deletion.
    WriteFile(Destination() / "002/inside.mp3", 100, 1);
    Settings settings;
    settings.source = "E:\\Music\\002";
    settings.options = PerFolder(10);
    LoadWindow(settings);
    PressCopy();
    ExpectFailedRun("The source folder lies inside a numbered folder of the destination");
    EXPECT_TRUE(fs::exists(Destination() / "002/inside.mp3"));
}

// A numbered folder swapped for another disk's folder during the run is not
// the run's to fill: the run ends there, and what it copied stays whole.
TEST_P(NumberedFoldersTest, ANumberedFolderLeadingOffTheCardMidRunEndsTheRun) {
    AddSongs(30);
    const fs::path elsewhere = dir.Path() / "elsewhere";
    WriteFile(elsewhere / "Precious.mp3", 3000, 8);
    // After two copies 001 still has three places free, so the other folder is mounted on 002
    // before the run gets there. The run can thus complete 001 with 5 songs and must stop at the
    // next folder.
    AfterCopies(2, [&] {
        fs::create_directories(Destination() / "002");
        ::mount(elsewhere.c_str(), (Destination() / "002").c_str(), nullptr, MS_BIND, nullptr);
    });
    Settings settings;
    settings.exclusions = "Artist*";
    settings.options = PerFolder(5);
    LoadWindow(settings);
    PressCopy();
    ::umount2((Destination() / "002").c_str(), MNT_DETACH);
    ExpectFailedRun("The folder E:\\Music\\002 on the card leads to another disk.");
    EXPECT_EQ(SongsIn("001"), 5u);
    // Precious.mp3 must still be the only entry: nothing was copied into the other folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator{}), 1);
    ExpectNoUnfinishedCopy();
}

INSTANTIATE_TEST_SUITE_P(Cards, NumberedFoldersTest, CardKinds(), CardKindName);

INSTANTIATE_TEST_SUITE_P(Cards, OptionsTest, CardKinds(), CardKindName);

}  // namespace
}  // namespace velbrook::test
