#include "copy_engine/FillRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "common/PathText.h"
#include "copy_engine/PlayerProfile.h"
#include "copy_engine/Playlist.h"
#include "platform/common/ForwardingDestinationHold.h"
#include "support/EngineFixture.h"
#include "support/KeepingTagger.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;
using test::ReadText;
using test::WriteFile;

using test::Step;
using End = RunOutcome::End;
constexpr CopyPhase kNew = CopyPhase::NewToTheCard;
constexpr CopyPhase kKnown = CopyPhase::Any;

class FillRunTest : public EngineFixture {
protected:
    // The source paths in the order they were copied, each with its phase.
    std::vector<std::pair<CopyPhase, std::string>> Copies() const { return view.Started(); }

    // Every file on the card is a complete copy of a source file of its name.
    void ExpectCardHoldsWholeCopies() {
        EXPECT_FALSE(fs::exists(Card() / ".velbrook-incoming")) << "the run's staging folder is left";
        for (const auto& name : CardNames()) {
            ASSERT_FALSE(name.ends_with(".tmp")) << "unfinished copy left: " << name;
            bool found = false;
            for (const auto& entry : fs::recursive_directory_iterator(Music())) {
                if (entry.path().filename() == name && ReadText(entry.path()) == ReadText(Card() / name)) found = true;
            }
            EXPECT_TRUE(found) << name << " is not a whole copy of a source file";
        }
    }
};

TEST_F(FillRunTest, NewNamesAreDrawnBeforeKnownOnes) {
    for (int i = 1; i <= 6; ++i) WriteFile(Music() / ("Pop/new" + std::to_string(i) + ".mp3"), 1000 * i, i);
    WriteFile(Music() / "Rock/Known.MP3", 5000, 50);
    WriteFile(Card() / "known.mp3", 10, 9);
    const RunOutcome outcome = run.CopyAll();
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(copies[i].first, kNew);
    EXPECT_EQ(copies[6], std::make_pair(kKnown, MusicText("Rock\\Known.MP3")));
    EXPECT_EQ(CardNames().size(), 7u);
    ExpectCardHoldsWholeCopies();
    EXPECT_EQ(outcome.end, End::Completed);
    EXPECT_EQ(outcome.copied, 7);
    EXPECT_TRUE(view.Now(Step::Kind::Done)) << "the status is cleared at the end";
}

// Names on the card are known whatever the letter case, for letters of every script.
TEST_F(FillRunTest, AccentedNamesDifferingInCaseAreKnown) {
    WriteFile(Music() / fs::u8path("\xC3\xBC"
                                   "ber.mp3"),
              100, 1);
    WriteFile(Music() / "new.mp3", 100, 2);
    WriteFile(Card() / fs::u8path("\xC3\x9C"
                                  "BER.MP3"),
              10, 3);
    view.beforeCopying = 1;
    run.CopyAll();
    const auto copies = Copies();
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies[0], std::make_pair(kNew, MusicText("new.mp3")));
    for (std::size_t i = 1; i < copies.size(); ++i) EXPECT_EQ(copies[i].first, kKnown);
}

TEST_F(FillRunTest, DetectOnlyWithEveryNameKnownCopiesNothingAndFinishes) {
    WriteFile(Music() / "a.mp3", 100, 1);
    WriteFile(Music() / "b.wma", 100, 2);
    WriteFile(Card() / "a.mp3", 7, 3);
    WriteFile(Card() / "b.wma", 7, 4);
    view.beforeCopying = 1;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(fs::file_size(Card() / "a.mp3"), 7u);
    EXPECT_TRUE(view.Now(Step::Kind::Done)) << "the status is cleared at the end";
    EXPECT_EQ(outcome.end, End::Completed);
    EXPECT_EQ(outcome.namesakes, 2);
}

struct UnusableSourceRow {
    const char* name;
    const char* folder;  // inside the music folder; empty for the music folder itself
    const char* message;
};

class UnusableSourceTest : public FillRunTest, public testing::WithParamInterface<UnusableSourceRow> {};

// A source that cannot be read or holds no music ends the run before anything
// on the card is deleted; the window then runs no finishing action.
TEST_P(UnusableSourceTest, FailsBeforeTheCardIsTouched) {
    WriteFile(Music() / "cover.jpg", 10, 1);
    WriteFile(Music() / "Empty/notes.txt", 10, 2);
    WriteFile(Card() / "old.mp3", 10, 3);
    view.source = MusicText(GetParam().folder);
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_TRUE(outcome.failure.starts_with(GetParam().message)) << outcome.failure;
    EXPECT_TRUE(fs::exists(Card() / "old.mp3")) << "the card's music was deleted";
    for (const auto& step : view.steps) {
        EXPECT_TRUE(step.kind == Step::Kind::Searching) << "the card was surveyed or changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, UnusableSourceTest,
                         testing::Values(UnusableSourceRow{"NoMusic", "", "The source folder holds no music files."},
                                         UnusableSourceRow{"Missing", "missing", "The source folder cannot be read."}),
                         [](const testing::TestParamInfo<UnusableSourceRow>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(FillRunTest, DeletingIsRefusedWhenTheDestinationLiesInTheSource) {
    WriteFile(Card() / "Music/a.mp3", 100, 1);
    WriteFile(Card() / "Box/old.mp3", 10, 2);
    // The source is the card's root, which holds the destination folder too.
    view.source = TextOf(Card());
    view.destination = "E:\\Box";
    const RunOutcome refused = run.CopyAll();
    EXPECT_EQ(refused.end, End::Failed);
    EXPECT_NE(refused.failure.find("lies inside it"), std::string::npos) << refused.failure;
    EXPECT_TRUE(fs::exists(Card() / "Box/old.mp3"));
    EXPECT_TRUE(view.steps.empty()) << "the run was refused before it began";

    view.beforeCopying = 1;
    const RunOutcome detecting = run.CopyAll();
    EXPECT_EQ(detecting.end, End::Completed) << detecting.failure;
    EXPECT_TRUE(fs::exists(Card() / "Box/old.mp3"));
    EXPECT_TRUE(fs::exists(Card() / "Box/a.mp3"));
}

TEST_F(FillRunTest, ASecondRunIntoTheSameFolderIsRefused) {
    WriteFile(Music() / "a.mp3", 100, 1);
    WriteFile(Card() / "old.mp3", 10, 2);
    const auto other = host.api->HoldDestination("E:\\");
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_EQ(outcome.failure, "Another Velbrook is already copying into the destination folder.");
    EXPECT_TRUE(fs::exists(Card() / "old.mp3"));
}

TEST_F(FillRunTest, OutcomeCountsTheSkippedFilesByReason) {
    WriteFile(Music() / "Live/l1.mp3", 100, 1);
    WriteFile(Music() / "Live/l2.mp3", 100, 2);
    WriteFile(Music() / "known.mp3", 100, 3);
    WriteFile(Music() / "Other/known.mp3", 100, 4);
    WriteFile(Music() / "fits.mp3", 100, 5);
    WriteFile(Music() / "huge.wma", 3 << 20, 6);
    WriteFile(Card() / "known.mp3", 10, 7);
    view.beforeCopying = 1;
    view.exclusions = "Live\\*";
    disk.space = DiskFreeSpace{8, 512, 512};  // 2 MB
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    EXPECT_EQ(outcome.copied, 1);
    EXPECT_EQ(outcome.excluded, 2);
    EXPECT_EQ(outcome.namesakes, 2);
    EXPECT_EQ(outcome.noRoom, 1);
    EXPECT_TRUE(outcome.failedCopies.empty());
}

TEST_F(FillRunTest, ExclusionsAreNeverCopied) {
    WriteFile(Music() / "Rock/r.mp3", 100, 1);
    WriteFile(Music() / "Pop/Alive.mp3", 100, 2);
    WriteFile(Music() / "Pop/keep.mp3", 100, 3);
    WriteFile(Music() / "Voicerec/memo.wma", 100, 4);
    view.exclusions = " Rock\\* / *live*/\n*Voicerec\\*.* /*Voicerec\\*.*";
    run.CopyAll();
    EXPECT_EQ(CardNames(), std::vector<std::string>{"keep.mp3"});
}

// The source folder's own name holds wildcard characters; relative patterns still mean what they say.
TEST_F(FillRunTest, RelativeExclusionsWorkUnderASourceWithWildcardCharacters) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses ? and * in names";
#endif
    for (const char* folder : {"Top #1 Hits", "Music [FLAC]", "What?", "Star*"}) {
        const fs::path source = Music() / folder;
        WriteFile(source / "Live/live.mp3", 100, 1);
        WriteFile(source / "keep.mp3", 100, 2);
        for (const auto& name : CardNames()) fs::remove(Card() / name);
        view.source = TextOf(source);
        view.exclusions = "Live\\*";
        EXPECT_EQ(run.CopyAll().end, RunOutcome::End::Completed) << folder;
        EXPECT_EQ(CardNames(), std::vector<std::string>{"keep.mp3"}) << folder;
    }
}

TEST_F(FillRunTest, StopDuringACopyAbandonsTheRunWithoutAFinishingAction) {
    WriteFile(Music() / "big.mp3", 2000000, 1);
    WriteFile(Music() / "other.mp3", 2000000, 2);
    int copyYields = 0;
    view.onYield = [&](int) {
        if (view.Now(Step::Kind::Copying) && view.steps.back().phase == kNew && ++copyYields == 6) stop.raised = true;
    };
    const RunOutcome outcome = run.CopyAll();
    EXPECT_TRUE(CardNames().empty()) << "the stopped copy leaves nothing";
    EXPECT_EQ(outcome.end, End::Stopped);
    EXPECT_EQ(outcome.copied, 0);
    EXPECT_EQ(Copies().size(), 1u);
}

TEST_F(FillRunTest, StopDuringTheSurveyAbandonsTheRunAfterIt) {
    WriteFile(Card() / "old.mp3", 10);
    WriteFile(Card() / "older.mp3", 10);
    WriteFile(Music() / "a.mp3", 10);
    view.onYield = [this](int) {
        if (view.Now(Step::Kind::Deleting)) stop.raised = true;
    };
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Stopped);
    EXPECT_TRUE(CardNames().empty()) << "the survey deletes every listed file before the stop is seen";
    EXPECT_TRUE(Copies().empty());
}

// Each run starts afresh: what a stopped run of other choices left behind
// (copies waiting, counts, patterns) never reaches the next one.
TEST_F(FillRunTest, ARunsLeftoversNeverReachTheNextRun) {
    for (int i = 1; i <= 4; ++i) WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 300000, i);
    view.exclusions = "*s4*";
    int copyYields = 0;
    view.onYield = [&](int) {
        if (view.Now(Step::Kind::Copying) && ++copyYields == 20) stop.raised = true;
    };
    const RunOutcome first = run.CopyAll();
    EXPECT_EQ(first.end, End::Stopped);
    const std::size_t kept = CardNames().size();

    view.onYield = {};
    stop.raised = false;
    view.exclusions.clear();
    view.beforeCopying = kKeepOldSongs;
    const RunOutcome second = run.CopyAll();
    EXPECT_EQ(second.end, End::Completed);
    EXPECT_EQ(second.excluded, 0) << "the first run's patterns are gone";
    EXPECT_EQ(second.copied, static_cast<std::int64_t>(4 - kept));
    EXPECT_EQ(second.namesakes, static_cast<std::int64_t>(kept));
    EXPECT_EQ(CardNames().size(), 4u);
    ExpectCardHoldsWholeCopies();
}

TEST_F(FillRunTest, VanishedSourceIsSkippedAndTheRunGoesOn) {
    WriteFile(Music() / "a.mp3", 100, 1);
    WriteFile(Music() / "b.mp3", 100, 2);
    WriteFile(Music() / "c.mp3", 100, 3);
    bool removed = false;
    view.onYield = [&](int) {
        // Right after the scan: one source disappears before it is drawn.
        if (!removed && view.freeSpaceShown >= 2 && !view.Now(Step::Kind::Searching)) {
            fs::remove(Music() / "b.mp3");
            removed = true;
        }
    };
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"a.mp3", "c.mp3"}));
    EXPECT_EQ(outcome.end, End::Completed);
    ASSERT_EQ(outcome.failedCopies.size(), 1u);
    EXPECT_EQ(outcome.failedCopies[0].path, MusicText("b.mp3"));
}

TEST_F(FillRunTest, SourceFolderThatGoesAwayMidRunFailsTheRun) {
    for (int i = 0; i < 6; ++i) WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 100, i);
    view.onYield = [&](int) {
        if (view.Now(Step::Kind::Copying) && view.steps.back().phase == kNew) fs::remove_all(Music());
    };
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_TRUE(outcome.failure.starts_with("The source folder cannot be read.")) << outcome.failure;
    EXPECT_LE(outcome.copied, 1);
}

// A tagger as the converter is one: each MP3's card copy starts with a tag
// of its own, its bytes after the first four follow; an MP3 named "broken"
// has a tag it cannot parse, one named "lost" finds no tagger to load, one
// named "vanishing" goes from its disk as its tag is read.
class StubTagger : public test::KeepingTagger {
public:
    explicit StubTagger(fs::path music) : music_(std::move(music)) {}
    std::unique_ptr<PlayerTagJob> PreparePlayerTag(const std::string& source, const ConversionSettings&) override {
        if (source.find("lost") != std::string::npos) {
            throw ConversionFailed(ConversionFailed::Kind::Undecodable, "the tagger cannot be loaded");
        }
        return std::make_unique<FunctionTagJob>([this, source]() -> std::optional<CardTag> {
            if (source.find("broken") != std::string::npos) return std::nullopt;
            if (source.find("vanishing") != std::string::npos) {
                fs::remove(music_ / GetFileName(source));
                throw ConversionFailed(ConversionFailed::Kind::SourceUnreadable, "gone");
            }
            return CardTag{"NEWTAG", 4};
        });
    }

private:
    fs::path music_;
};

// Player-safe tags: the tagged copies pass the read-back; a tag left as it
// was is listed with its reason; other formats go as they are.
TEST_F(FillRunTest, PlayerSafeTagsGoOnEveryMp3AndAreReadBack) {
    for (const char* name : {"a.mp3", "broken.mp3", "lost.mp3", "song.wma"}) WriteFile(Music() / name, 300000, 7);
    StubTagger tagger(Music());
    run.converter = &tagger;
    view.options.safeTags = true;
    view.options.verify = true;
    const RunOutcome outcome = run.CopyAll();
    ASSERT_EQ(outcome.end, End::Completed) << outcome.failure;
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"a.mp3", "broken.mp3", "lost.mp3", "song.wma"}));
    EXPECT_EQ(ReadText(Card() / "a.mp3"), "NEWTAG" + ReadText(Music() / "a.mp3").substr(4));
    for (const auto& copy : outcome.copies) {
        EXPECT_EQ(copy.bytes, static_cast<std::int64_t>(fs::file_size(Card() / GetFileName(copy.target))))
            << "the bytes told are the card's";
    }
    for (const char* name : {"broken.mp3", "lost.mp3", "song.wma"}) {
        EXPECT_EQ(ReadText(Card() / name), ReadText(Music() / name)) << name;
    }
    std::map<std::string, std::string> kept;
    for (const auto& tag : outcome.tagsKept) kept[GetFileName(tag.path)] = tag.reason;
    EXPECT_EQ(kept, (std::map<std::string, std::string>{{"broken.mp3", "its tag cannot be parsed"},
                                                        {"lost.mp3", "the tagger cannot be loaded"}}));
}

// The faults of a fill, with player-safe tags: a stop leaves no part of a
// tagged copy; a song gone is its own failure; a source gone fails the run.
TEST_F(FillRunTest, PlayerSafeCopiesMeetFaultsAsEveryCopyDoes) {
    StubTagger tagger(Music());
    run.converter = &tagger;
    view.options.safeTags = true;
    WriteFile(Music() / "big.mp3", 2000000, 1);
    WriteFile(Music() / "other.mp3", 2000000, 2);
    int copyYields = 0;
    view.onYield = [&](int) {
        if (view.Now(Step::Kind::Copying) && ++copyYields == 6) stop.raised = true;
    };
    EXPECT_EQ(run.CopyAll().end, End::Stopped);
    EXPECT_TRUE(CardNames().empty()) << "the stopped copy leaves nothing";

    stop.raised = false;
    fs::remove_all(Music());
    for (const char* name : {"s0.mp3", "s1.mp3", "vanishing.mp3"}) WriteFile(Music() / name, 100, 3);
    view.onYield = {};
    const RunOutcome vanished = run.CopyAll();
    EXPECT_EQ(vanished.end, End::Completed) << vanished.failure;
    ASSERT_EQ(vanished.failedCopies.size(), 1u);
    EXPECT_EQ(GetFileName(vanished.failedCopies[0].path), "vanishing.mp3");
    EXPECT_TRUE(vanished.tagsKept.empty()) << "a song gone is no tag kept";

    view.onYield = [&](int) {
        if (view.Now(Step::Kind::Copying)) fs::remove_all(Music());
    };
    view.beforeCopying = kKeepOldSongs;
    fs::remove_all(Card() / "s0.mp3");
    const RunOutcome failed = run.CopyAll();
    EXPECT_EQ(failed.end, End::Failed);
    EXPECT_TRUE(failed.failure.starts_with("The source folder cannot be read.")) << failed.failure;
}

// The card's folder is listed once for the namesake test, so a file another
// program puts there during the run is met when its song's copy is put in
// place: the file stays as it was, and the copy is gone.
TEST_F(FillRunTest, AFileAnotherProgramPutsOnTheCardMeanwhileIsNeverReplaced) {
    const std::vector<std::string> names = {"a.mp3", "b.mp3", "c.mp3"};
    for (std::size_t i = 0; i < names.size(); ++i) WriteFile(Music() / names[i], 1000, static_cast<int>(i) + 1);
    bool written = false;
    view.onYield = [&](int) {
        if (!view.Now(Step::Kind::Copying) || std::exchange(written, true)) return;
        for (const auto& name : names) WriteFile(Card() / name, 7, 40);
    };
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
    EXPECT_EQ(outcome.copied, 0);
    EXPECT_EQ(outcome.nameTaken, 3) << "each song's copy met the other program's file";
    EXPECT_EQ(CardNames(), names);
    for (const auto& name : names) EXPECT_EQ(fs::file_size(Card() / name), 7u) << name;
    EXPECT_FALSE(fs::exists(Card() / ".velbrook-incoming"));
}

// Titles that differ only in letters an ASCII-only card cannot show meet as
// one name: the first is copied, the others are skipped and named.
TEST_F(FillRunTest, SongsWhoseCardNamesMeetAreSkippedForThatReason) {
    view.options.asciiNames = true;
    WriteFile(Music() / fs::u8path("\xE6\x97\xA5\xE6\x9C\xAC.mp3"), 100, 1);          // 日本
    WriteFile(Music() / fs::u8path("\xE4\xB8\xAD\xE5\x9B\xBD.mp3"), 100, 2);          // 中国
    WriteFile(Music() / fs::u8path("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.mp3"), 100, 3);  // Ёлка
    WriteFile(Music() / "Yolka.mp3", 100, 4);
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"Yolka.mp3", "__.mp3"}));
    EXPECT_EQ(outcome.copied, 2);
    EXPECT_EQ(outcome.cardNameTaken.size(), 2u);
    EXPECT_EQ(outcome.namesakes, 0) << "no song of those names was on the card before";
}

// A custom player's limits: folders of two songs, two folders in all, names
// of twelve bytes, playlists of three songs. The run completes once the
// folders are full, and says so.
TEST_F(FillRunTest, ACustomPlayersLimitsShapeTheCard) {
    for (int i = 1; i <= 6; ++i) WriteFile(Music() / ("Long song title " + std::to_string(i) + ".mp3"), 100, i);
    auto& options = view.options;
    options.player = static_cast<std::int32_t>(Player::Custom);
    options.songsPerFolder = 2;
    options.maxFolders = 2;
    options.maxNameBytes = 12;
    options.maxPlaylistEntries = 3;
    options.playlist = true;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    EXPECT_EQ(outcome.copied, 4);
    EXPECT_EQ(outcome.folderFull, "The numbered folders 001 to 002 are full");
    for (const char* folder : {"001", "002"}) {
        ASSERT_TRUE(fs::is_directory(Card() / folder));
        EXPECT_EQ(std::distance(fs::directory_iterator(Card() / folder), fs::directory_iterator{}), 2);
        for (const auto& song : fs::directory_iterator(Card() / folder)) {
            EXPECT_LE(song.path().filename().string().size(), 12u) << song.path();
        }
    }
    EXPECT_FALSE(fs::exists(Card() / "003"));
    // The playlists' names are cut to the player's length too.
    const auto lines = [this](std::size_t index) {
        const std::string name = PlaylistName(index, CardNaming{.maxBytes = 12});
        EXPECT_LE(name.size(), 12u);
        const std::string text = ReadText(Card() / name);
        return std::count(text.begin(), text.end(), '\n');
    };
    EXPECT_EQ(lines(0), 4) << "the header and three songs";
    EXPECT_EQ(lines(1), 2);
}

// The car stereo's player: only the formats it plays, in ASCII names.
TEST_F(FillRunTest, ACarStereoGetsOnlyWhatItPlays) {
    WriteFile(Music() / fs::u8path("Bj\xC3\xB6rk.mp3"), 100, 1);
    WriteFile(Music() / "song.wma", 100, 2);
    WriteFile(Music() / "song.flac", 100, 3);
    view.options.player = static_cast<std::int32_t>(Player::CarStereo);
    view.options.copiedFormats = kAllFormats;
    test::KeepingTagger tagger;
    run.converter = &tagger;
    const RunOutcome outcome = run.CopyAll();
    // A card folder of another file system (Wine names its drives NTFS) is refused.
    if (!ReadsFileSystem(LimitsOf(view.options), disk.FileSystemName("E:\\"))) {
        EXPECT_TRUE(outcome.refused) << outcome.failure;
        return;
    }
    EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(Card())) {
        if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(Card()).generic_string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"001/Bjork.mp3", "001/song.wma"}));
}

// The car reads eight folder levels: with the source's folders kept, a song
// whose folder would lie deeper is told and left out, the others copied.
TEST_F(FillRunTest, ASongDeeperThanThePlayerReadsIsLeftOut) {
    WriteFile(Music() / "a/b/c/d/e/f/g/shallow.mp3", 100, 1);
    WriteFile(Music() / "a/b/c/d/e/f/g/h/i/deep.mp3", 100, 2);
    view.options.player = static_cast<std::int32_t>(Player::CarStereo);
    view.options.keepFolders = true;
    view.destination = "E:\\Music";
    fs::create_directories(Card() / "Music");
    test::KeepingTagger tagger;
    run.converter = &tagger;
    const RunOutcome outcome = run.CopyAll();
    if (!ReadsFileSystem(LimitsOf(view.options), disk.FileSystemName("E:\\")))
        GTEST_SKIP() << "the car reads no card here";
    EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
    EXPECT_TRUE(fs::exists(Card() / "Music/a/b/c/d/e/f/g/shallow.mp3")) << "eight levels, Music's own included";
    EXPECT_FALSE(fs::exists(Card() / "Music/a/b/c/d/e/f/g/h"));
    ASSERT_EQ(outcome.failedCopies.size(), 1u);
    EXPECT_EQ(GetFileName(outcome.failedCopies[0].path), "deep.mp3");
    EXPECT_EQ(outcome.failedCopies[0].reason, "its folder on the card would lie deeper than the player reads");
}

// A custom player of three songs in all: the one kept on the card counts,
// and the run completes once there are three, saying why; an album of more
// songs than there is room for stays off the card whole.
TEST_F(FillRunTest, ThePlayersSongsInAllFillTheCard) {
    for (const bool albums : {false, true}) {
        SCOPED_TRACE(albums ? "whole albums" : "songs");
        fs::remove_all(Card());
        fs::create_directories(Card());
        fs::remove_all(Music());
        WriteFile(Card() / "kept.mp3", 100, 1);
        for (int i = 0; i < 5; ++i) WriteFile(Music() / "One" / ("s" + std::to_string(i) + ".mp3"), 100, 10 + i);
        WriteFile(Music() / "Two" / "a.mp3", 100, 20);
        WriteFile(Music() / "Two" / "b.mp3", 100, 21);
        view.options.player = static_cast<std::int32_t>(Player::Custom);
        view.options.maxSongs = 3;
        view.options.albums = albums;
        view.beforeCopying = 1;  // keep the card's songs
        const RunOutcome outcome = run.CopyAll();
        EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
        EXPECT_EQ(outcome.copied, 2);
        EXPECT_EQ(outcome.folderFull, "The destination holds the 3 songs the player reads");
        EXPECT_EQ(CardTree().size(), 3u) << "the kept song and two copies; with albums, the album of two whole";
    }
}

// A player of eight files in all that counts every file: the card's cover and
// notes count, and room stays for the playlists of four songs each; the old
// playlist, written anew, does not. Counting songs only, seven songs fit.
TEST_F(FillRunTest, FilesThatAreNotSongsCountWhereThePlayerCountsThem) {
    for (const auto& [countOthers, copies, full] :
         {std::tuple{true, 3, "The destination holds the 8 files the player reads"},
          std::tuple{false, 7, "The destination holds the 8 songs the player reads"}}) {
        SCOPED_TRACE(countOthers ? "every file counts" : "songs count");
        fs::remove_all(Card());
        fs::create_directories(Card());
        WriteFile(Card() / "kept.mp3", 100, 1);
        WriteFile(Card() / "cover.jpg", 100, 2);
        WriteFile(Card() / "notes.txt", 100, 3);
        WriteFile(Card() / "Velbrook.m3u8", 10, 4);
        for (int i = 0; i < 9; ++i) WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 100, 10 + i);
        view.options.player = static_cast<std::int32_t>(Player::Custom);
        view.options.maxSongs = 8;
        view.options.maxPlaylistEntries = 4;
        view.options.countOtherFiles = countOthers;
        view.options.playlist = true;
        view.beforeCopying = 1;  // keep the card's songs
        const RunOutcome outcome = run.CopyAll();
        EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
        EXPECT_EQ(outcome.copied, copies) << testing::PrintToString(CardTree());
        EXPECT_EQ(outcome.folderFull, full);
        if (countOthers) {
            EXPECT_LE(CardTree().size(), 8u) << "songs, other files and playlists together";
        }
    }
}

TEST_F(FillRunTest, PathsEqualApartFromCaseDoNotBreakTheRun) {
    WriteFile(Music() / "Pop/x.mp3", 100, 1);
    WriteFile(Music() / "pop/x.mp3", 100, 2);
    EXPECT_EQ(run.CopyAll().end, End::Completed);
    EXPECT_EQ(CardNames(), std::vector<std::string>{"x.mp3"});
}

TEST_F(FillRunTest, NoFreeMegabyteBeforeTheFirstDrawMakesExactlyOneDraw) {
    for (int i = 0; i < 5; ++i) WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 300 * 1024, i);
    disk.space = DiskFreeSpace{1, 512, 800};  // 0.39 MB: room for one 300 KiB file, rounds to 0
    EXPECT_EQ(run.CopyAll().end, End::Completed);
    EXPECT_EQ(Copies().size(), 1u);
    EXPECT_EQ(CardNames().size(), 1u);
    for (const auto& step : view.steps) EXPECT_NE(step.kind, Step::Kind::Drawing);
}

TEST_F(FillRunTest, RealCardFillsUpWithWholeFilesOnly) {
    if (!MountCard(3 << 20)) GTEST_SKIP() << MountRefusal();
    for (int i = 0; i < 8; ++i) WriteFile(Music() / ("big" + std::to_string(i) + ".mp3"), 900 * 1024, i);
    for (int i = 0; i < 8; ++i) WriteFile(Music() / ("small" + std::to_string(i) + ".wma"), 60 * 1024, 100 + i);
    EXPECT_EQ(run.CopyAll().end, End::Completed);
    ExpectCardHoldsWholeCopies();
    std::uintmax_t used = 0;
    for (const auto& name : CardNames()) used += fs::file_size(Card() / name);
    EXPECT_GT(used, 2u << 20) << "the card is filled";
    EXPECT_LE(used, 3u << 20);
}

}  // namespace
}  // namespace velbrook

namespace velbrook {
namespace {

// Notes each flush of the card: the file named.
class FlushRecordingDisk : public test::FakeDisk {
public:
    using FakeDisk::FakeDisk;
    std::vector<std::string> flushedLastCopies;

    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override {
        return std::make_unique<Recording>(FakeDisk::HoldDestination(folder), flushedLastCopies);
    }

private:
    class Recording : public ForwardingDestinationHold {
    public:
        Recording(std::unique_ptr<DestinationHold> real, std::vector<std::string>& flushes)
            : ForwardingDestinationHold(std::move(real)), flushes_(flushes) {}
        void FlushToDisk(const std::string& lastCopy) override {
            flushes_.push_back(lastCopy);
            inner_->FlushToDisk(lastCopy);
        }

    private:
        std::vector<std::string>& flushes_;
    };
};

// Source reads that fail, as the backend scopes them, for every file whose name holds "bad".
class FailingSourceDisk : public test::FakeDisk {
public:
    FailingSourceDisk(WindowsApi& real, FailureScope scope, FailureCause cause)
        : FakeDisk(real), scope_(scope), cause_(cause) {}
    std::unique_ptr<ByteFile> OpenForReading(const std::string& path) override {
        if (path.find("bad") != std::string::npos) throw FileError("Cannot read " + path, scope_, cause_);
        return FakeDisk::OpenForReading(path);
    }

private:
    FailureScope scope_;
    FailureCause cause_;
};

// A card that returns other bytes than it was given past an offset, as a
// failing card or one of a fake capacity does; what reaches it is whole.
class LyingCard : public test::FakeDisk {
public:
    LyingCard(WindowsApi& real, std::int64_t truthfulBytes) : FakeDisk(real), truthful_(truthfulBytes) {}

    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override {
        return std::make_unique<Hold>(FakeDisk::HoldDestination(folder), truthful_);
    }

private:
    class File : public ByteFile {
    public:
        File(std::unique_ptr<ByteFile> inner, std::int64_t truthful) : inner_(std::move(inner)), truthful_(truthful) {}
        std::string Path() const override { return inner_->Path(); }
        std::int64_t Length() override { return inner_->Length(); }
        void ReadAt(std::int64_t offset, std::span<std::byte> buffer) override {
            inner_->ReadAt(offset, buffer);
            for (std::size_t i = 0; i < buffer.size(); ++i) {
                if (offset + static_cast<std::int64_t>(i) >= truthful_) buffer[i] = std::byte{0};
            }
        }
        void WriteAt(std::int64_t offset, std::span<const std::byte> buffer) override {
            inner_->WriteAt(offset, buffer);
        }
        void CopyFrom(ByteFile& source, std::int64_t from, std::int64_t to, std::span<std::byte> buffer) override {
            inner_->CopyFrom(source, from, to, buffer);
        }
        void Flush() override { inner_->Flush(); }
        void FlushDisk() override { inner_->FlushDisk(); }
        void ForgetCached() override { inner_->ForgetCached(); }
        std::uint32_t Permissions() override { return inner_->Permissions(); }
        void GrantPermissions(std::uint32_t permissions) override { inner_->GrantPermissions(permissions); }
        void Close() override { inner_->Close(); }

    private:
        std::unique_ptr<ByteFile> inner_;
        std::int64_t truthful_;
    };
    class Hold : public ForwardingDestinationHold {
    public:
        Hold(std::unique_ptr<DestinationHold> real, std::int64_t truthful)
            : ForwardingDestinationHold(std::move(real)), truthful_(truthful) {}
        std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override {
            return std::make_unique<File>(inner_->CreateTemporaryBeside(beside), truthful_);
        }

    private:
        std::int64_t truthful_;
    };

    std::int64_t truthful_;
};

class CardSafetyTest : public test::EngineFixture {
protected:
    RunOutcome RunOver(WindowsApi& api) { return run.CopyAll(&api); }
};

TEST_F(CardSafetyTest, FinishedCopiesAreFlushedBeforeTheRunReportsItsEnd) {
    test::WriteFile(Music() / "a.mp3", 1000);
    test::WriteFile(Music() / "b.mp3", 300000);
    FlushRecordingDisk completed(*host.api);
    EXPECT_EQ(RunOver(completed).end, RunOutcome::End::Completed);
    ASSERT_EQ(completed.flushedLastCopies.size(), 1u);
    EXPECT_TRUE(completed.flushedLastCopies[0] == "E:\\a.mp3" || completed.flushedLastCopies[0] == "E:\\b.mp3");

    // A stopped run puts what it finished on the card too.
    fs::remove(Card() / "a.mp3");
    fs::remove(Card() / "b.mp3");
    // Stop once the first draw is over: its copy waits to be put in place.
    view.onYield = [this](int) {
        if (view.Now(Step::Kind::Drawing)) stop.raised = true;
    };
    FlushRecordingDisk stopped(*host.api);
    EXPECT_EQ(RunOver(stopped).end, RunOutcome::End::Stopped);
    ASSERT_EQ(stopped.flushedLastCopies.size(), 1u);
    EXPECT_EQ(stopped.flushedLastCopies[0], "E:\\" + CardNames().at(0));
}

struct SourceFailureRow {
    const char* name;
    FailureScope scope;
    FailureCause cause;
    int badFiles;
    RunOutcome::End end;
};

class SourceFailureTest : public CardSafetyTest, public testing::WithParamInterface<SourceFailureRow> {};

// Read errors on several source files in a row mean the source disk is failing.
TEST_P(SourceFailureTest, EndsTheRunOnlyWhenTheSourceFailed) {
    const auto& row = GetParam();
    for (int i = 0; i < row.badFiles; ++i) test::WriteFile(Music() / ("bad" + std::to_string(i) + ".mp3"), 100, i);
    FailingSourceDisk failing(*host.api, row.scope, row.cause);
    const RunOutcome outcome = RunOver(failing);
    EXPECT_EQ(outcome.end, row.end) << outcome.failure;
    if (row.end == RunOutcome::End::Completed) {
        EXPECT_EQ(outcome.failedCopies.size(), static_cast<std::size_t>(row.badFiles));
    } else {
        EXPECT_TRUE(outcome.failure.starts_with("The source folder cannot be read.")) << outcome.failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SourceFailureTest,
                         testing::Values(SourceFailureRow{"TwoUnreadable", FailureScope::SourceFile,
                                                          FailureCause::ReadError, 2, RunOutcome::End::Completed},
                                         SourceFailureRow{"ThreeUnreadable", FailureScope::SourceFile,
                                                          FailureCause::ReadError, 3, RunOutcome::End::Failed},
                                         SourceFailureRow{"FourRefused", FailureScope::SourceFile, FailureCause::Other,
                                                          4, RunOutcome::End::Completed},
                                         SourceFailureRow{"DiskGone", FailureScope::SourceDisk, FailureCause::Other, 1,
                                                          RunOutcome::End::Failed}),
                         [](const testing::TestParamInfo<SourceFailureRow>& row) {
                             return std::string(row.param.name);
                         });

// Read back, a card that returns other bytes fails the run, and the copies
// it could not be trusted with are gone; unread, it looks like any card.
TEST_F(CardSafetyTest, CopiesReadBackFromALyingCardFailTheRun) {
    test::WriteFile(Music() / "short.mp3", 1000, 1);
    test::WriteFile(Music() / "long.mp3", 300000, 2);
    // A name that starts with a dot and a long path take the same route as any song.
    test::WriteFile(Music() / ".dot.mp3", 300000, 3);
    test::WriteFile(Music() / std::string(200, 'd') / std::string(200, 'e') / "deep.mp3", 300000, 4);
    for (const bool verify : {false, true}) {
        for (const auto& name : CardNames()) fs::remove(Card() / name);
        view.options.verify = verify;
        LyingCard lying(*host.api, 200000);
        const RunOutcome outcome = RunOver(lying);
        if (!verify) {
            EXPECT_EQ(outcome.end, RunOutcome::End::Completed) << outcome.failure;
            continue;
        }
        EXPECT_EQ(outcome.end, RunOutcome::End::Failed);
        EXPECT_NE(outcome.failure.find("may be faulty, or of a fake capacity"), std::string::npos) << outcome.failure;
        EXPECT_EQ(outcome.copied, 0);
        EXPECT_TRUE(CardNames().empty()) << CardNames().front();
    }
}

TEST_F(CardSafetyTest, CardTurnedReadOnlyEndsTheRunWithAFailure) {
    if (!MountCard(4 << 20)) GTEST_SKIP() << MountRefusal();
    for (int i = 0; i < 4; ++i) test::WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 1000, i);
    bool readOnly = false;
    view.onYield = [&](int) {
        if (!readOnly && view.Now(Step::Kind::Copying)) {
            readOnly = host.MakeCardReadOnly();
        }
    };
    EXPECT_EQ(run.CopyAll().end, RunOutcome::End::Failed);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(CardNames().empty());
}

// A card whose songs stay, with the reason the system gives, from the `keep`th deletion on.
class UndeletableCard : public test::FakeDisk {
public:
    UndeletableCard(WindowsApi& real, int keep) : FakeDisk(real), keep_(keep) {}

    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override {
        return std::make_unique<Hold>(FakeDisk::HoldDestination(folder), keep_);
    }

private:
    class Hold : public ForwardingDestinationHold {
    public:
        Hold(std::unique_ptr<DestinationHold> real, int keep)
            : ForwardingDestinationHold(std::move(real)), keep_(keep) {}
        bool RemoveFile(const std::string& path) override {
            if (++deletions_ >= keep_)
                throw FileError("Cannot delete " + path + ": Read-only file system", FailureScope::Card);
            return inner_->RemoveFile(path);
        }

    private:
        int keep_;
        int deletions_ = 0;
    };

    int keep_;
};

TEST_F(CardSafetyTest, ADeletionThatFailsFailsTheRunAndOnlyWhatWentIsTold) {
    test::WriteFile(Music() / "new.mp3", 1000, 1);
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) test::WriteFile(Card() / name, 500, 2);
    view.beforeCopying = kDeleteOldSongs;
    UndeletableCard card(*host.api, 2);
    const RunOutcome outcome = RunOver(card);
    EXPECT_EQ(outcome.end, RunOutcome::End::Failed);
    EXPECT_NE(outcome.failure.find("could not be deleted"), std::string::npos) << outcome.failure;
    EXPECT_NE(outcome.failure.find("Read-only file system"), std::string::npos) << outcome.failure;
    EXPECT_EQ(outcome.deleted, 1);
    EXPECT_EQ(outcome.deletedSongs.size(), 1u);
    EXPECT_EQ(view.deletedSongs, outcome.deletedSongs);
    EXPECT_EQ(CardNames().size(), 2u) << "the songs told as kept are on the card";
    EXPECT_EQ(outcome.copied, 0);
}

// A card that no longer takes writes refuses the run before its first deletion,
// and no song is told as deleted.
TEST_F(CardSafetyTest, AReadOnlyCardDeletesNothingAndTellsNothingDeleted) {
    if (!MountCard(4 << 20)) GTEST_SKIP() << MountRefusal();
    test::WriteFile(Music() / "new.mp3", 1000, 1);
    for (const char* name : {"a.mp3", "b.mp3"}) test::WriteFile(Card() / name, 500, 2);
    ASSERT_TRUE(host.MakeCardReadOnly());
    view.beforeCopying = kDeleteOldSongs;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, RunOutcome::End::Failed);
    EXPECT_EQ(outcome.deleted, 0);
    EXPECT_TRUE(view.deletedSongs.empty());
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

TEST_F(CardSafetyTest, AFileInTheStagingFoldersPlaceRefusesTheRunBeforeAnythingIsDeleted) {
    test::WriteFile(Music() / "new.mp3", 1000, 1);
    test::WriteFile(Card() / "old.mp3", 500, 2);
    test::WriteFile(Card() / kStagingFolder, 10, 3);
    view.beforeCopying = kDeleteOldSongs;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, RunOutcome::End::Failed);
    EXPECT_NE(outcome.failure.find(kStagingFolder), std::string::npos) << outcome.failure;
    EXPECT_EQ(outcome.deleted, 0);
    EXPECT_TRUE(fs::exists(Card() / "old.mp3"));
}

// Nothing is deleted unless a drawn song, or a whole album, fits in the room the deletion leaves.
TEST_F(CardSafetyTest, NothingIsDeletedWhenNoSongCouldFitInTheRoomItWouldFree) {
    struct Row {
        const char* name;
        bool albums;
        std::vector<std::size_t> songs;  // in one album folder
        bool fits;
    };
    const Row rows[] = {
        {"SongTooLarge", false, {12 << 20}, false},
        {"AlbumTooLarge", true, {5 << 20, 5 << 20, 5 << 20}, false},
        {"AlbumFits", true, {2 << 20, 2 << 20, 2 << 20}, true},
    };
    for (const auto& row : rows) {
        fs::remove_all(Music());
        fs::remove_all(Card());
        fs::create_directories(Card());
        for (std::size_t i = 0; i < row.songs.size(); ++i) {
            test::WriteFile(Music() / "Artist/Album" / (std::to_string(i + 1) + ".mp3"), row.songs[i], 1);
        }
        test::WriteFile(Card() / "old.mp3", 5 << 20, 2);
        view.options.albums = row.albums;
        view.beforeCopying = kDeleteOldSongs;
        disk.space = DiskFreeSpace{8, 512, 1280};  // 5 MB free, 10 MB once old.mp3 is gone
        const RunOutcome outcome = run.CopyAll();
        EXPECT_EQ(outcome.deleted, row.fits ? 1 : 0) << row.name;
        EXPECT_EQ(fs::exists(Card() / "old.mp3"), !row.fits) << row.name;
        if (!row.fits) {
            EXPECT_EQ(outcome.end, RunOutcome::End::Failed) << row.name;
            EXPECT_NE(outcome.failure.find("would fit"), std::string::npos) << row.name << ": " << outcome.failure;
        }
    }
}

// Whatever goes wrong inside a run, it ends as failed with its copies gone
// or in place, nothing left half-written, and the next run starts afresh.
TEST_F(CardSafetyTest, AnUnforeseenErrorFailsTheRunAndLeavesNothingBehind) {
    for (int i = 0; i < 4; ++i) test::WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 300000, i);
    view.onYield = [this](int) {
        if (view.Now(Step::Kind::Copying) && view.Started().size() == 3) throw std::runtime_error("unforeseen");
    };
    const RunOutcome failed = run.CopyAll();
    EXPECT_EQ(failed.end, RunOutcome::End::Failed);
    EXPECT_NE(failed.failure.find("unforeseen"), std::string::npos) << failed.failure;
    for (const auto& path : CardTree()) EXPECT_TRUE(path.ends_with(".mp3")) << path << " is left";
    view.onYield = {};
    EXPECT_EQ(run.CopyAll().end, RunOutcome::End::Completed);
    EXPECT_EQ(CardNames().size(), 4u);
}

// A card whose groups are put in place beside the next copies, as on a
// Linux card, where the first rename waits until the run has begun
// `waitForCopies` copies, so that the two overlap; then it fails the card,
// or the copy numbered `failingCopy` does.
class BesideCard : public test::FakeDisk {
public:
    BesideCard(WindowsApi& real, int waitForCopies, bool renameFails, int failingCopy = 0)
        : FakeDisk(real), waitFor_(waitForCopies), renameFails_(renameFails), failingCopy_(failingCopy) {}

    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override {
        return std::make_unique<Hold>(FakeDisk::HoldDestination(folder), *this);
    }
    // Whether the first rename saw the copies it waited for begun.
    std::atomic<bool> overlapped = false;

private:
    class Hold : public ForwardingDestinationHold {
    public:
        Hold(std::unique_ptr<DestinationHold> real, BesideCard& card)
            : ForwardingDestinationHold(std::move(real)), card_(card) {}
        bool PlacesWhileWriting() const override { return true; }
        std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override {
            const int copy = card_.Begin();
            if (copy == card_.failingCopy_) throw FileError("The card stopped answering", FailureScope::Card);
            return inner_->CreateTemporaryBeside(beside);
        }
        void PutInPlace(const std::string& from, const std::string& to) override {
            if (!renamed_.exchange(true)) {
                card_.overlapped = card_.WaitForCopies();
                if (card_.renameFails_) throw FileError("The card stopped answering", FailureScope::Card);
            }
            inner_->PutInPlace(from, to);
        }

    private:
        BesideCard& card_;
        std::atomic<bool> renamed_ = false;
    };

    int Begin() {
        const std::lock_guard lock(mutex_);
        ++begun_;
        changed_.notify_all();
        return begun_;
    }
    bool WaitForCopies() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return begun_ >= waitFor_; });
    }

    const int waitFor_;
    const bool renameFails_;
    const int failingCopy_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int begun_ = 0;
};

constexpr int kOneGroup = 128;

// The card fails while a group is put in place: the copies of the next
// group, written meanwhile, never take their names either.
TEST_F(CardSafetyTest, ACardFailingBesideTheNextCopiesNamesNoneOfThem) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows hold puts each group in place on the run's own thread";
#endif
    for (int i = 0; i < 3 * kOneGroup; ++i) test::WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 1000, i);
    BesideCard card(*host.api, kOneGroup + 2, true);
    const RunOutcome outcome = RunOver(card);
    EXPECT_TRUE(card.overlapped) << "the next group's copies were not begun beside the rename";
    EXPECT_EQ(outcome.end, RunOutcome::End::Failed);
    EXPECT_NE(outcome.failure.find("The card stopped answering"), std::string::npos) << outcome.failure;
    EXPECT_EQ(outcome.copied, 0);
    EXPECT_TRUE(CardTree().empty()) << CardTree().front() << " is left";
}

// The next group's copy fails the card while a group is put in place: the
// group placed is counted, and the run reports exactly what the card holds.
TEST_F(CardSafetyTest, ACopyFailingBesideAGroupPutInPlaceLosesNoneOfItsSongs) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows hold puts each group in place on the run's own thread";
#endif
    for (int i = 0; i < 3 * kOneGroup; ++i) test::WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 1000, i);
    BesideCard card(*host.api, kOneGroup + 2, false, kOneGroup + 2);
    const RunOutcome outcome = RunOver(card);
    EXPECT_TRUE(card.overlapped);
    EXPECT_EQ(outcome.end, RunOutcome::End::Failed);
    EXPECT_NE(outcome.failure.find("The card stopped answering"), std::string::npos) << outcome.failure;
    EXPECT_GE(outcome.copied, kOneGroup);
    EXPECT_EQ(static_cast<std::size_t>(outcome.copied), CardNames().size());
    for (const auto& path : CardTree()) {
        EXPECT_TRUE(path.ends_with(".mp3")) << path << " is left";
        EXPECT_EQ(ReadText(Card() / path), ReadText(Music() / path)) << path << " is no whole copy";
    }
}

}  // namespace
}  // namespace velbrook
