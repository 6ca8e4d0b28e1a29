/*
 * Runs whole copies with the source's folder tree kept on the card, and checks what lands, what is
 * deleted and which runs are refused. Each test writes files below Music() and Card(), sets the
 * view's options and calls CopyAll. It then compares the outcome's counts with the files really on
 * the card. The deletion tests matter most: they pin which of the user's own files must survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;
using test::ReadText;
using test::Step;
using test::WriteFile;
using End = RunOutcome::End;

class KeepFoldersTest : public EngineFixture {
protected:
    // GoogleTest builds a new fixture for each test, so every test here starts with this option
    // on.
    KeepFoldersTest() { view.options.keepFolders = true; }
};

TEST_F(KeepFoldersTest, TheCardsTreeIsTheSourcesBelowTheSourceFolder) {
    WriteFile(Music() / "Abba/Gold/01 Intro.mp3", 1000, 1);
    WriteFile(Music() / "Abba/Live/01 Intro.mp3", 1200, 2);
    // The literal is split after \xA9 because a hex escape takes in every hex digit that follows,
    // and the b of "but" is one.
    WriteFile(Music() / fs::u8path("Bj\xC3\xB6rk/D\xC3\xA9"
                                   "but/02 Song.mp3"),
              1300, 3);
    // Turns the accented folder names into Bjork and Debut, as the expected tree below shows.
    view.options.asciiNames = true;
    WriteFile(Music() / "loose.mp3", 900, 4);
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    EXPECT_EQ(outcome.copied, 4) << "two albums' songs of one name both land";
    const std::vector<std::string> expected = {"Abba/Gold/01 Intro.mp3", "Abba/Live/01 Intro.mp3",
                                               "Bjork/Debut/02 Song.mp3", "loose.mp3"};
    EXPECT_EQ(CardTree(), expected) << "a folder's name keeps the card's rules too";
    EXPECT_EQ(ReadText(Card() / "Abba/Live/01 Intro.mp3"), ReadText(Music() / "Abba/Live/01 Intro.mp3"));

    // The second run finds all four songs at their paths, so it counts them as namesakes and
    // copies none.
    view.beforeCopying = kKeepOldSongs;
    const RunOutcome again = run.CopyAll();
    EXPECT_EQ(again.copied, 0);
    EXPECT_EQ(again.namesakes, 4) << "each song is on the card at its path";
}

TEST_F(KeepFoldersTest, DeletingTouchesOnlyTheFoldersTheRunWritesIntoAndRemovesThoseItEmptied) {
    WriteFile(Music() / "Abba/Gold/01.mp3", 1000, 1);
    WriteFile(Music() / "Abba/Live/02.mp3", 1000, 2);
    WriteFile(Music() / "Podcasts/news.mp3", 1000, 3);
    WriteFile(Card() / "Abba/Gold/old.mp3", 500, 5);
    WriteFile(Card() / "Abba/Live/older.mp3", 500, 6);
    WriteFile(Card() / "Abba/Live/cover.jpg", 50, 7);
    WriteFile(Card() / "Abba/Rare/kept.mp3", 500, 8);
    WriteFile(Card() / "Podcasts/episode.mp3", 500, 9);
    WriteFile(Card() / "top.mp3", 500, 10);
    // No song of the live album or of the podcasts goes to the card: their folders there are the user's.
    view.exclusions = "*Live*/Podcasts\\*";
    view.beforeCopying = kDeleteOldSongs;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    // Only Abba/Gold/01.mp3 passes the patterns, so Abba/Gold is cleared of its old song. The
    // card's top folder is cleared too, though no song goes there. Abba/Rare has no counterpart in
    // the source and stays.
    EXPECT_EQ(outcome.deleted, 2) << "old.mp3 and top.mp3";
    const std::vector<std::string> expected = {"Abba/Gold/01.mp3", "Abba/Live/cover.jpg", "Abba/Live/older.mp3",
                                               "Abba/Rare/kept.mp3", "Podcasts/episode.mp3"};
    EXPECT_EQ(CardTree(), expected);

    // Stopped once the deletion is done: the folders it emptied go, the others stay.
    fs::remove(Card() / "Abba/Live/cover.jpg");
    // The live album is no longer excluded, so its folder on the card is now one the run writes
    // into and older.mp3 may go.
    view.exclusions = "Podcasts\\*";
    view.onYield = [this](int) {
        // The stop must come before copying starts: otherwise 02.mp3 would land in Abba/Live and
        // the folder would not be left empty.
        if (view.Now(Step::Kind::Deleting)) stop.raised = true;
    };
    EXPECT_EQ(run.CopyAll().end, End::Stopped);
    EXPECT_FALSE(fs::exists(Card() / "Abba/Live")) << "a folder of the run's left empty goes";
    EXPECT_TRUE(fs::exists(Card() / "Abba/Rare/kept.mp3"));
    EXPECT_TRUE(fs::exists(Card() / "Podcasts/episode.mp3"));
}

// Where the card tells letter case apart, a folder of another case is another folder.
TEST_F(KeepFoldersTest, OnACaseSensitiveCardAFolderOfAnotherCaseIsTheUsers) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows folder cannot hold two names that differ in letter case only";
#endif
    disk.windowsNameRules = false;
    WriteFile(Music() / "Podcasts/news.mp3", 1000, 1);
    WriteFile(Card() / "podcasts/mine.mp3", 500, 2);
    WriteFile(Card() / "Podcasts/old.mp3", 500, 3);
    view.beforeCopying = kDeleteOldSongs;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    // Only Podcasts/old.mp3 goes. Matching the folders without regard to case would delete
    // podcasts/mine.mp3 as well.
    EXPECT_EQ(outcome.deleted, 1);
    EXPECT_EQ(CardTree(), (std::vector<std::string>{"Podcasts/news.mp3", "podcasts/mine.mp3"}));
}

TEST_F(KeepFoldersTest, AFileInAFoldersPlaceRefusesTheRunBeforeAnythingIsDeleted) {
    WriteFile(Music() / "Abba/01.mp3", 1000, 1);
    // A plain file sits where the run needs the folder Abba for 01.mp3.
    WriteFile(Card() / "Abba", 10, 2);
    WriteFile(Card() / "old.mp3", 500, 3);
    view.beforeCopying = kDeleteOldSongs;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_TRUE(outcome.refused);
    // Deleted songs cannot be brought back, so the clash has to be found before the deletion step.
    EXPECT_TRUE(fs::exists(Card() / "old.mp3"));
}

TEST_F(KeepFoldersTest, NumberedFoldersAndKeptFoldersExcludeEachOther) {
    WriteFile(Music() / "Abba/01.mp3", 1000, 1);
    // Together with keepFolders, set in the constructor, this asks for two folder layouts at once.
    view.options.songsPerFolder = 10;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_TRUE(outcome.refused);
    EXPECT_TRUE(CardNames().empty()) << "nothing was copied";
}

}  // namespace
}  // namespace velbrook
