/*
 * Runs the program from start to finish on mounted cards, once deleting the old music and once
 * keeping it. Each test puts files on the card, runs the program and then checks the messages, the
 * status or stored settings, and the files left behind. The deleting run also reads the window's
 * started list for the order of the copies and remounts the card to check it again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/PathText.h"
#include "e2e/E2eFixture.h"

namespace velbrook::test {
namespace {

namespace fs = std::filesystem;

class WholeRunTest : public E2eFixture {};

TEST_P(WholeRunTest, FillsTheCardNewNamesFirstAndKeepsEveryByte) {
    // The card already holds two library names, a playlist, a picture and a sub-folder.
    WriteFile(Destination() / "Song 1.mp3", 5000, 77);
    WriteFile(Destination() / "song 2.MP3", 5000, 78);
    WriteFile(Destination() / "mix.m3u", 100, 1);
    WriteFile(Destination() / "cover.jpg", 100, 2);
    WriteFile(Destination() / "Old/keep.mp3", 100, 3);
    RunProgram("*Live* / Artist 6\\*");

    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    EXPECT_TRUE(desktop.ended) << "the finishing action 'Terminate the program.' ran: " << Status();
    EXPECT_EQ(Stored(2), "1");
    EXPECT_EQ(Stored(4), "0");
    EXPECT_EQ(Stored(3), "*Live* / Artist 6\\*");

    // New names were all drawn before the known ones.
    bool knownSeen = false;
    int copied = 0;
    // The first copy in phase Any sets the flag for good, so New, New, Any passes and New, Any,
    // New fails.
    for (const auto& [phase, source] : window->started) {
        if (phase == CopyPhase::Any) knownSeen = true;
        if (phase == CopyPhase::NewToTheCard) {
            EXPECT_FALSE(knownSeen) << "a new name was copied after a known one: " << source;
            ++copied;
        }
        EXPECT_EQ(source.find("Live"), std::string::npos) << source;
        EXPECT_EQ(source.find("Artist 6"), std::string::npos) << source;
    }
    // Without enough copies of new names, the order check above would prove little.
    EXPECT_GT(copied, 20);

    // Only the folder's own music was deleted.
    EXPECT_TRUE(fs::exists(Destination() / "mix.m3u"));
    EXPECT_TRUE(fs::exists(Destination() / "cover.jpg"));
    EXPECT_TRUE(fs::exists(Destination() / "Old/keep.mp3"));
    for (const auto& name : DestinationNames()) {
        EXPECT_EQ(name.find("Live"), std::string::npos);
    }
    ExpectWholeCopies();
    ExpectNoUnfinishedCopy();
    ExpectCardFull({"Live", "Artist 6"});

    // What the program reported is on the card itself.
    const auto before = DestinationNames();
    // After the remount, names and bytes are read from the card again, so a copy that never got
    // there shows up.
    ASSERT_TRUE(card->Remount());
    EXPECT_EQ(DestinationNames().size(), before.size());
    ExpectWholeCopies();
}

TEST_P(WholeRunTest, DetectOnlyKeepsTheOldMusicAndCopiesNoNamesake) {
    // Library::Build ends song 3 in .Wma, so this old file differs from it in letter case only.
    WriteFile(Destination() / "Song 3.wma", 4000, 5);
    const std::string old = ReadText(Destination() / "Song 3.wma");
    RunProgram("", 1, 0);
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    EXPECT_EQ(Status(), "The process is over.");
    EXPECT_FALSE(desktop.ended);
    // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes of both songs.
    EXPECT_TRUE(ReadText(Destination() / "Song 3.wma") == old) << "the old song was changed";
    ExpectNoUnfinishedCopy();
}

INSTANTIATE_TEST_SUITE_P(Cards, WholeRunTest, CardKinds(), CardKindName);

}  // namespace
}  // namespace velbrook::test
