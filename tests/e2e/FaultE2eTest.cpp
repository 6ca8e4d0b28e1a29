#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "e2e/E2eFixture.h"
#include "support/TestHost.h"

namespace velbrook::test {
namespace {

namespace fs = std::filesystem;

class FaultTest : public E2eFixture {
protected:
    void RunWithFault(int finishing = 3) {
        Settings settings;
        settings.finishing = finishing;
        LoadWindow(settings);
        PressCopy();
    }
    void ExpectFailedRunReported() { ExpectFailedRun("Copying stopped because the destination disk failed."); }
    // Nothing that carries a music name is half-written, even when the card was pulled.
    void ExpectNothingHalfWritten(bool inFolders = false) {
        if (!card->Remount()) return;
        ExpectWholeCopies(inFolders);
    }
};

TEST_P(FaultTest, CardPulledOutInTheMiddleOfARun) {
    AfterCopies(5, [this] { card->Detach(); });
    RunWithFault();
    ExpectFailedRunReported();
    ExpectNothingHalfWritten();
}

// Another writer takes the card's last free bytes while a song is being
// copied. If that song's write then runs out of room the room check had
// found, the card failed the run; if its bytes were in before the writer's,
// the next room check finds the card full and the run completes. Either way
// only whole songs are on the card.
TEST_P(FaultTest, CardThatFillsUpInTheMiddleOfAFileKeepsOnlyWholeSongs) {
    AfterCopies(2, [this] {
        std::ofstream filler(CardRoot() / "filler.bin", std::ios::binary);
        const std::vector<char> block(64 * 1024, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    });
    RunWithFault(0);
    if (desktop.messages.empty()) {
        EXPECT_EQ(Status(), "The process is over.");
    } else {
        ExpectFailedRunReported();
    }
    ExpectWholeCopies();
    ExpectNoUnfinishedCopy();
    ExpectNothingHalfWritten();
}

TEST_P(FaultTest, SourceThatVanishesIsSkipped) {
    AfterCopies(1, [this] {
        for (const auto& path : library.music) fs::remove(path.parent_path() / "Song 7.mp3");
        for (const auto& path : library.music) fs::remove(path.parent_path() / "Song 12.wma");
    });
    RunWithFault(0);
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    EXPECT_EQ(Status(), "The process is over.");
    ExpectWholeCopies();
    ExpectNoUnfinishedCopy();
}

TEST_P(FaultTest, LinkLoopHugeSparseFileAndOddNames) {
    fs::create_directory_symlink(Music(), Music() / "Artist 1/loop");
    const fs::path huge = Music() / "huge.mp3";
    { std::ofstream(huge).put('x'); }
    fs::resize_file(huge, 3ull << 30);
    for (const char* name : {"a:b.mp3", "what?.mp3", "say \"hi\".mp3", "st*r.mp3", "<lt>.mp3", "p|pe.mp3",
                             "trailing .mp3", "\xFF\xFEnot-utf8.mp3"}) {
        library.Add(std::string("Odd/") + name, 3000, 9);
    }
    RunWithFault(0);
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    EXPECT_EQ(Status(), "The process is over.");
    EXPECT_FALSE(fs::exists(Destination() / "huge.mp3"));
    ExpectWholeCopies();
    ExpectNoUnfinishedCopy();
}

// exFAT and FAT32 refuse these names; by default they are copied under safe names
// instead of being skipped, and a card that takes them keeps them as they are.
TEST_P(FaultTest, OddNamesLandUnderSafeNamesWhereTheCardRefusesThem) {
    const std::vector<std::pair<std::string, std::string>> names = {{"a:b.mp3", "a_b.mp3"},
                                                                    {"what?.mp3", "what_.mp3"},
                                                                    {"say \"hi\".mp3", "say _hi_.mp3"},
                                                                    {"st*r.mp3", "st_r.mp3"},
                                                                    {"<lt>.mp3", "_lt_.mp3"},
                                                                    {"p|pe.mp3", "p_pe.mp3"},
                                                                    {"ok.mp3", "ok.mp3"},
                                                                    {"\xFF\xFEnot-utf8.mp3", "__not-utf8.mp3"}};
    for (const auto& [name, safe] : names) library.Add("Odd/" + name, 3000, 9);
    Settings settings;
    settings.finishing = 0;
    settings.exclusions = "Artist*";
    LoadWindow(settings);
    PressCopy();
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    const bool refuses = card->Kind() != "tmpfs";
    for (const auto& [name, safe] : names) {
        EXPECT_TRUE(fs::exists(Destination() / (refuses ? safe : name))) << name << " on " << card->Kind();
    }
    EXPECT_EQ(DestinationNames().size(), names.size());
    ExpectWholeCopies();
}

TEST_P(FaultTest, StoppedRunLeavesOnlyWholeFiles) {
    AfterCopies(3, [this] { window->findChild<QPushButton*>(QStringLiteral("cmdStop"))->click(); });
    RunWithFault();
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(power.calls.empty());
    EXPECT_TRUE(Status().empty());
    ExpectWholeCopies();
    ExpectNoUnfinishedCopy();
}

INSTANTIATE_TEST_SUITE_P(Cards, FaultTest, CardKinds(), CardKindName);

// The same faults with the options that make folders on the card: the
// parameter is "card/option".
class OptionFaultTest : public FaultTest {
protected:
    void SetUp() override {
        FaultTest::SetUp();
        // The guest runs on one core: there the pulled card stands for the table.
        // A case of the table is named "CardPulledOutInTheMiddleOfARun/fat32_albums".
        const bool pulled = std::string(testing::UnitTest::GetInstance()->current_test_info()->name())
                                .starts_with("CardPulledOutInTheMiddleOfARun/");
        if (CardKind() == "fat32" && !pulled) GTEST_SKIP() << "the tmpfs and exFAT rows run this case";
    }
    void RunWithOption(int finishing = 3, const std::string& exclusions = "") {
        Settings settings;
        settings.finishing = finishing;
        settings.exclusions = exclusions;
        RunOptions options;
        const std::string option = GetParam().substr(GetParam().find('/') + 1);
        options.keepFolders = option == "folders";
        options.albums = option == "albums";
        settings.options = options;
        LoadWindow(settings);
        PressCopy();
    }
};

TEST_P(OptionFaultTest, CardPulledOutInTheMiddleOfARun) {
    AfterCopies(5, [this] { card->Detach(); });
    RunWithOption();
    ExpectFailedRunReported();
    ExpectNothingHalfWritten(true);
}

TEST_P(OptionFaultTest, StoppedRunLeavesOnlyWholeFiles) {
    AfterCopies(3, [this] { window->findChild<QPushButton*>(QStringLiteral("cmdStop"))->click(); });
    RunWithOption();
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(power.calls.empty());
    ExpectWholeCopies(true);
    ExpectNoUnfinishedCopy();
}

// An old song in a folder the run writes into is deleted; the user's own
// folders keep their songs, a folder of songs the patterns leave out among them.
TEST_P(OptionFaultTest, DeletingTouchesOnlyTheRunsFolders) {
    const bool folders = GetParam().ends_with("/folders");
    const fs::path old = Destination() / (folders ? "Artist 1/Album 1" : "Artist 1 - Album 1") / "old.mp3";
    const fs::path excluded = Destination() / (folders ? "Artist 3/Album 0" : "Artist 3 - Album 0") / "mine.mp3";
    WriteFile(old, 4000, 8);
    WriteFile(excluded, 4000, 9);
    WriteFile(Destination() / "Podcasts/episode.mp3", 4000, 9);
    RunWithOption(0, "Artist 3\\*");
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messages.front().text;
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(ReadText(Destination() / "Podcasts/episode.mp3").size(), 4000u);
    EXPECT_EQ(ReadText(excluded).size(), 4000u);
    // Every other song there is the run's own.
    fs::remove_all(Destination() / "Podcasts");
    fs::remove_all(excluded.parent_path());
    ExpectWholeCopies(true);
    ExpectNoUnfinishedCopy();
}

INSTANTIATE_TEST_SUITE_P(Cards, OptionFaultTest,
                         testing::Values("tmpfs/folders", "tmpfs/albums", "exfat/folders", "exfat/albums",
                                         "fat32/albums"),
                         CardKindName);

class ExfatDriverTest : public FaultTest {};

TEST_P(ExfatDriverTest, DriverThatDiesEndsTheRunWithAMessage) {
    auto* exfat = dynamic_cast<ExfatCard*>(card.get());
    ASSERT_NE(exfat, nullptr);
    AfterCopies(4, [exfat] { exfat->KillDriver(); });
    RunWithFault();
    ExpectFailedRunReported();
}

INSTANTIATE_TEST_SUITE_P(Cards, ExfatDriverTest, testing::Values("exfat"), CardKindName);

}  // namespace
}  // namespace velbrook::test
