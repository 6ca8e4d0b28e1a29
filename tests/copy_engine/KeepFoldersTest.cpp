#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;
using test::ReadText;
using test::WriteFile;
using End = RunOutcome::End;

class KeepFoldersTest : public EngineFixture {
protected:
    KeepFoldersTest() { view.options.keepFolders = true; }
};

TEST_F(KeepFoldersTest, TheCardsTreeIsTheSourcesBelowTheSourceFolder) {
    WriteFile(Music() / "Abba/Gold/01 Intro.mp3", 1000, 1);
    WriteFile(Music() / "Abba/Live/01 Intro.mp3", 1200, 2);
    WriteFile(Music() / fs::u8path("Bj\xC3\xB6rk/D\xC3\xA9"
                                   "but/02 Song.mp3"),
              1300, 3);
    view.options.asciiNames = true;
    WriteFile(Music() / "loose.mp3", 900, 4);
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    EXPECT_EQ(outcome.copied, 4) << "two albums' songs of one name both land";
    const std::vector<std::string> expected = {"Abba/Gold/01 Intro.mp3", "Abba/Live/01 Intro.mp3",
                                               "Bjork/Debut/02 Song.mp3", "loose.mp3"};
    EXPECT_EQ(CardTree(), expected) << "a folder's name keeps the card's rules too";
    EXPECT_EQ(ReadText(Card() / "Abba/Live/01 Intro.mp3"), ReadText(Music() / "Abba/Live/01 Intro.mp3"));

    view.processOnMemory = kKeepOldSongs;
    const RunOutcome again = run.CopyAll();
    EXPECT_EQ(again.copied, 0);
    EXPECT_EQ(again.namesakes, 4) << "each song is on the card at its path";
}

TEST_F(KeepFoldersTest, DeletingTouchesOnlyTheSourcesFoldersAndRemovesThoseItEmptied) {
    WriteFile(Music() / "Abba/Gold/01.mp3", 1000, 1);
    WriteFile(Music() / "Abba/Live/02.mp3", 1000, 2);
    WriteFile(Card() / "Abba/Gold/old.mp3", 500, 5);
    WriteFile(Card() / "Abba/Live/older.mp3", 500, 6);
    WriteFile(Card() / "Abba/Live/cover.jpg", 50, 7);
    WriteFile(Card() / "Abba/Rare/kept.mp3", 500, 8);
    WriteFile(Card() / "Podcasts/episode.mp3", 500, 9);
    WriteFile(Card() / "top.mp3", 500, 10);
    // The live album is left out, so its folder is emptied of songs and nothing comes back.
    view.exclusions = "*Live*";
    view.processOnMemory = kDeleteOldSongs;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    EXPECT_EQ(outcome.deleted, 3) << "old.mp3, older.mp3 and top.mp3";
    const std::vector<std::string> expected = {"Abba/Gold/01.mp3", "Abba/Live/cover.jpg", "Abba/Rare/kept.mp3",
                                               "Podcasts/episode.mp3"};
    EXPECT_EQ(CardTree(), expected);

    fs::remove(Card() / "Abba/Live/cover.jpg");
    WriteFile(Card() / "Abba/Live/older.mp3", 500, 6);
    run.CopyAll();
    EXPECT_FALSE(fs::exists(Card() / "Abba/Live")) << "a folder of the source's left empty goes";
    EXPECT_TRUE(fs::exists(Card() / "Abba/Rare/kept.mp3"));
}

TEST_F(KeepFoldersTest, AFileInAFoldersPlaceRefusesTheRunBeforeAnythingIsDeleted) {
    WriteFile(Music() / "Abba/01.mp3", 1000, 1);
    WriteFile(Card() / "Abba", 10, 2);
    WriteFile(Card() / "old.mp3", 500, 3);
    view.processOnMemory = kDeleteOldSongs;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_TRUE(outcome.refused);
    EXPECT_TRUE(fs::exists(Card() / "old.mp3"));
}

TEST_F(KeepFoldersTest, NumberedFoldersAndKeptFoldersExcludeEachOther) {
    WriteFile(Music() / "Abba/01.mp3", 1000, 1);
    view.options.songsPerFolder = 10;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_TRUE(outcome.refused);
    EXPECT_TRUE(CardNames().empty()) << "nothing was copied";
}

}  // namespace
}  // namespace velbrook
