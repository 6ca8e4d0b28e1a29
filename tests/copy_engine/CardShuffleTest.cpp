/*
 * Runs CardShuffle on a card folder with real files and checks two things: the order in which
 * songs are put back, and that no song is lost or changed. A shuffle moves songs into
 * kShuffleFolder, with a record of what it took, and then places them again in the new order.
 * RecordingShuffleView notes the placements and can raise Stop or interfere between them, while
 * PulledCard makes moves fail. The tests then compare the card's contents before and after, and
 * look for songs left in the shuffle folder.
 */
#include "copy_engine/CardShuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/PathText.h"
#include "copy_engine/ShuffleFolder.h"
#include "platform/FileError.h"
#include "platform/common/ForwardingDestinationHold.h"
#include "platform/common/ForwardingWindowsApi.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteFile;
using End = ShuffleOutcome::End;

// A view that records the songs placed and may raise Stop on a yield.
class RecordingShuffleView : public ShuffleView {
public:
    explicit RecordingShuffleView(StopFlag& stop) : stop_(stop) {}
    void Yield() override {
        ++yields;
        // The comparison is "at or past", so Stop is raised again on later yields and cannot be
        // missed.
        if (stopAtYield && yields >= *stopAtYield) stop_.raised = true;
    }
    void SongPlaced(const std::string& path) override {
        placed.push_back(path);
        if (onPlaced) onPlaced(path);
    }

    int yields = 0;
    std::optional<int> stopAtYield;
    std::vector<std::string> placed;
    std::function<void(const std::string&)> onPlaced;

private:
    StopFlag& stop_;
};

// A card whose hold fails as a pulled card does, from the `failAt`-th move on.
class PulledCard : public ForwardingWindowsApi {
public:
    PulledCard(WindowsApi& real, int failAt) : ForwardingWindowsApi(real), failAt_(failAt) {}

    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override {
        class Hold : public ForwardingDestinationHold {
        public:
            Hold(std::unique_ptr<DestinationHold> real, int& moves, int failAt)
                : ForwardingDestinationHold(std::move(real)), moves_(moves), failAt_(failAt) {}
            void PutInPlace(const std::string& from, const std::string& to) override {
                // The count goes up before the test, so with failAt 10 nine moves reach the real
                // hold and the tenth throws. Later moves throw too, including those that would put
                // songs back, as on a card that is gone.
                if (++moves_ >= failAt_) throw FileError("the card is gone", FailureScope::Card);
                inner_->PutInPlace(from, to);
            }

        private:
            int& moves_;
            int failAt_;
        };
        // The hold refers to the counter kept here, so a second hold continues the count instead
        // of starting a working card again. This object must therefore outlive its holds.
        return std::make_unique<Hold>(inner_.HoldDestination(folder), moves_, failAt_);
    }

private:
    int moves_ = 0;
    int failAt_;
};

class CardShuffleTest : public test::EngineFixture {
protected:
    ShuffleOutcome Shuffle(bool albums = false, bool sort = false, WindowsApi* api = nullptr) {
        // A new CardShuffle for each call means that a second shuffle knows of the first just what
        // lies on the card. The view and its list of placements are shared, however, and grow from
        // call to call.
        CardShuffle shuffle(shuffleView, stop, api ? *api : disk, random);
        ShuffleRequest request;
        // The card's drive, as a user picks it: one held through the system drive would lock the whole disk.
        request.destination = view.destination;
        request.albums = albums;
        request.sort = sort;
        return shuffle.ShuffleAll(request);
    }
    // Every file below the card with its bytes.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> contents;
        for (const auto& path : CardTree()) contents[path] = ReadText(Card() / path);
        return contents;
    }
    // The placed songs as paths below the card.
    std::vector<std::string> Placed() const {
        std::vector<std::string> places;
        const std::string& card = view.destination;
        for (auto path : shuffleView.placed) {
            // A drive root such as "E:\" already ends in the separator, so 3 characters go;
            // "E:\Music" has none, so 9 go, the separator with them.
            path = path.substr(card.size() + (card.ends_with('\\') ? 0 : 1));
            std::replace(path.begin(), path.end(), '\\', '/');
            places.push_back(path);
        }
        return places;
    }
    void WriteSongs(const fs::path& folder, int count, unsigned seed) {
        for (int song = 0; song < count; ++song) {
            // Size and seed both depend on the song's number, so songs of one call differ and a
            // swap of their bytes would show in Contents().
            WriteFile(Card() / folder / ("song " + std::to_string(song) + ".mp3"), 100 + song, seed + song);
        }
    }

    RecordingShuffleView shuffleView{stop};
};

TEST_F(CardShuffleTest, EverySongOfTheDestinationAndItsNumberedFoldersGetsANewOrderAndNothingElseMoves) {
    WriteSongs("", 12, 1);
    WriteSongs("001", 5, 20);
    WriteFile(Card() / "notes.txt", 10, 30);
    WriteFile(Card() / "Podcasts/episode.mp3", 10, 31);
    WriteFile(Card() / "001/cover.jpg", 10, 32);
    const auto before = Contents();
    const ShuffleOutcome outcome = Shuffle();
    EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
    EXPECT_EQ(Contents(), before) << "the same files with the same bytes, the others where they were";
    EXPECT_FALSE(fs::exists(Card() / kShuffleFolder));
    const std::vector<std::string> placed = Placed();
    ASSERT_EQ(placed.size(), 17u);
    EXPECT_TRUE(std::ranges::all_of(placed.begin(), placed.begin() + 5, [](auto& p) { return p.starts_with("001/"); }))
        << "a numbered folder's songs before the destination's own";
    std::vector<std::string> own(placed.begin() + 5, placed.end());
    std::vector<std::string> sorted = own;
    std::ranges::sort(sorted);
    EXPECT_NE(own, sorted) << "a new order, not the names'";
}

TEST_F(CardShuffleTest, SortedTheSongsGoByNameAndAlbumsInTrackOrder) {
    for (const char* name : {"b.mp3", "C.mp3", "a.mp3"}) WriteFile(Card() / name, 100, 1);
    for (const char* name : {"10 Ten.mp3", "2 Two.mp3", "01 One.mp3"})
        WriteFile(Card() / "Band - Record" / name, 100, 2);
    WriteFile(Card() / "Abba - Gold/x.wma", 100, 3);
    struct Case {
        bool albums;
        std::vector<std::string> placed;
    };
    // Names compare without regard to case, so C.mp3 follows b.mp3, and by number, so 2 comes
    // before 10 although "10" sorts first as text. With albums on, the album folders come before
    // the loose songs; with it off, their songs are not placed at all.
    const std::vector<Case> cases = {
        {false, {"a.mp3", "b.mp3", "C.mp3"}},
        {true,
         {"Abba - Gold/x.wma", "Band - Record/01 One.mp3", "Band - Record/2 Two.mp3", "Band - Record/10 Ten.mp3",
          "a.mp3", "b.mp3", "C.mp3"}},
    };
    for (const auto& [albums, expected] : cases) {
        // The view still holds the placements of the case before.
        shuffleView.placed.clear();
        const ShuffleOutcome outcome = Shuffle(albums, true);
        EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
        EXPECT_EQ(Placed(), expected) << "albums " << albums;
    }
}

TEST_F(CardShuffleTest, StopPutsBackEverySongThatWasOut) {
    WriteSongs("", 20, 1);
    WriteSongs("002", 4, 40);
    const auto before = Contents();
    // Stop while the destination's own songs are being taken out, after the numbered folder.
    shuffleView.stopAtYield = 4 * 2 + 8;
    const ShuffleOutcome outcome = Shuffle();
    EXPECT_EQ(outcome.end, End::Stopped);
    EXPECT_EQ(Contents(), before) << "every song whole and in its folder";
    EXPECT_FALSE(fs::exists(Card() / kShuffleFolder));
    // The four songs of 002 are back before the destination's own are taken out, and some of those
    // were out at the stop and had to be put back, hence more than 4. All 24 would mean that Stop
    // cut nothing short.
    EXPECT_GT(outcome.placed.size(), 4u);
    EXPECT_LT(outcome.placed.size(), 24u);
}

TEST_F(CardShuffleTest, APulledCardFailsTheShuffleAndTheNextPutsItsSongsBack) {
    WriteSongs("", 6, 1);
    WriteSongs("003", 3, 10);
    WriteSongs("Band - Record", 3, 20);
    const auto before = Contents();
    // The card holds six loose songs, three in 003 and one album folder, so the tenth move comes
    // while songs are out. As no later move works either, the shuffle cannot put them back and has
    // to report them as stranded.
    PulledCard pulled(disk, 10);
    const ShuffleOutcome failed = Shuffle(true, false, &pulled);
    EXPECT_EQ(failed.end, End::Failed);
    EXPECT_FALSE(failed.refused);
    EXPECT_FALSE(failed.stranded.empty());
    EXPECT_NE(failed.failure.find(kShuffleFolder), std::string::npos) << failed.failure;
    EXPECT_TRUE(fs::exists(Card() / kShuffleFolder)) << "what was out stays whole in the shuffle folder";
    std::int64_t hidden = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Card() / kShuffleFolder)) {
        // Counting goes into album folders and passes over the record, which is no .mp3. An album
        // folder is moved whole, so the number of moved entries alone would come out too low.
        hidden += entry.path().extension() == ".mp3" ? 1 : 0;
    }
    EXPECT_EQ(failed.HiddenSongs(), hidden) << "an album folder counts as its songs";
    // Leaving off the plural matches both "1 song" and "3 songs".
    EXPECT_NE(failed.failure.find(std::to_string(hidden) + " song"), std::string::npos) << failed.failure;

    // No api is passed, so this run uses the working disk. It has to bring back the hidden songs
    // before it can shuffle them.
    const ShuffleOutcome next = Shuffle(true);
    EXPECT_EQ(next.end, End::Completed) << next.failure;
    EXPECT_EQ(Contents(), before);
    EXPECT_FALSE(fs::exists(Card() / kShuffleFolder));
}

TEST_F(CardShuffleTest, AFillPutsBackWhatAKilledShuffleLeftAndNothingElse) {
    // Songs of the destination, of a numbered folder, and an album folder taken out whole, as the record says.
    WriteFile(Card() / kShuffleFolder / "own.mp3", 100, 1);
    WriteFile(Card() / "004/kept.mp3", 100, 2);
    WriteFile(Card() / kShuffleFolder / "004/out.mp3", 100, 3);
    WriteFile(Card() / kShuffleFolder / "Band - Record/01.mp3", 100, 4);
    // The record has one path per line, relative to the shuffle folder and with backslashes. An
    // album taken out whole is a single line naming its folder. What is not listed, such as
    // mine.mp3, is foreign even if it is a song.
    test::WriteText(Card() / kShuffleFolder / kShuffleRecord, "own.mp3\n004\\out.mp3\nBand - Record\n");
    // What no shuffle put there stays where it is.
    WriteFile(Card() / kShuffleFolder / "mine.mp3", 100, 6);
    WriteFile(Card() / kShuffleFolder / "Photos/beach.jpg", 100, 7);
    WriteFile(Card() / kShuffleFolder / "notes.txt", 100, 8);
    WriteFile(Music() / "new.mp3", 100, 5);
    view.beforeCopying = kKeepOldSongs;
    // Zero turns numbered folders off, so new.mp3 is expected in the destination itself.
    view.options.songsPerFolder = 0;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, RunOutcome::End::Completed);
    // The record is missing from this list because it goes once its songs are back, while the
    // folder stays for the three foreign entries. The order is by byte: capitals come before small
    // letters, so Photos precedes mine.mp3.
    const std::vector<std::string> expected = {".velbrook-shuffle/Photos/beach.jpg",
                                               ".velbrook-shuffle/mine.mp3",
                                               ".velbrook-shuffle/notes.txt",
                                               "004/kept.mp3",
                                               "004/out.mp3",
                                               "Band - Record/01.mp3",
                                               "new.mp3",
                                               "own.mp3"};
    EXPECT_EQ(CardTree(), expected);
    EXPECT_EQ(outcome.notShuffled.size(), 3u) << "the report lists what was left";

    // A shuffle leaves them too, and does its job around them.
    const ShuffleOutcome shuffled = Shuffle(false);
    EXPECT_EQ(shuffled.end, End::Completed) << shuffled.failure;
    EXPECT_EQ(shuffled.notShuffled.size(), 3u);
    EXPECT_EQ(CardTree(), expected);
}

// Killed while it wrote its record, before any song was out: the next shuffle
// removes the unfinished record and the folder, and shuffles as usual.
TEST_F(CardShuffleTest, ARecordLeftUnwrittenIsRemovedByTheNextShuffle) {
    WriteSongs("", 5, 1);
    const auto before = Contents();
    // The text is still under a temporary name, so it does not count as a record. The songs it
    // lists are in their places, and there is nothing to put back.
    test::WriteText(Card() / kShuffleFolder / ".velbrook-Bb9vfp.tmp", "song 1.mp3\nsong 2.mp3\n");
    const ShuffleOutcome shuffled = Shuffle();
    EXPECT_EQ(shuffled.end, End::Completed) << shuffled.failure;
    // Unlike a foreign file in that folder, the unfinished record is removed without being
    // reported.
    EXPECT_TRUE(shuffled.notShuffled.empty());
    EXPECT_EQ(Contents(), before);
    EXPECT_FALSE(fs::exists(Card() / kShuffleFolder));
}

TEST_F(CardShuffleTest, ANameTakenMeanwhileLeavesThatSongHiddenAndFailsTheShuffle) {
    WriteSongs("", 5, 1);
    // Someone puts a file under a song's name while it is out.
    shuffleView.onPlaced = [&](const std::string&) {
        for (int song = 0; song < 5; ++song) {
            const fs::path name = "song " + std::to_string(song) + ".mp3";
            // A song that is in the shuffle folder and missing from its own place is out at this
            // moment, so its name is free to be taken.
            if (fs::exists(Card() / kShuffleFolder / name) && !fs::exists(Card() / name)) {
                WriteFile(Card() / name, 7, 99);
                shuffleView.onPlaced = nullptr;
                return;
            }
        }
    };
    const ShuffleOutcome outcome = Shuffle(false, true);
    EXPECT_EQ(outcome.end, End::Failed);
    // The callback takes one name and then unhooks itself, so one song finds its place occupied;
    // the others must still go back.
    ASSERT_EQ(outcome.stranded.size(), 1u);
    EXPECT_TRUE(fs::exists(Card() / kShuffleFolder / GetFileName(outcome.stranded[0].path)))
        << "the song is whole and hidden, not replaced or lost";
}

TEST_F(CardShuffleTest, ALinkInAnAlbumFoldersPlaceRefusesTheShuffleBeforeAnythingMoves) {
#ifdef _WIN32
    GTEST_SKIP()
        << "symbolic links need a privilege the Windows tests do not have; the hold's own tests cover reparse points";
#endif
    WriteSongs("", 3, 1);
    WriteSongs(fs::path("..") / "elsewhere", 2, 10);
    fs::create_directory_symlink(dir.Path() / "elsewhere", Card() / "Linked - Album");
    const auto before = Contents();
    // Albums are on, which makes the linked folder one of the things to move. With refused set and
    // placed empty, the link must be noticed before the first move, not when its turn comes.
    const ShuffleOutcome outcome = Shuffle(true);
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_TRUE(outcome.refused) << outcome.failure;
    EXPECT_TRUE(outcome.placed.empty());
    EXPECT_EQ(Contents(), before);
}

TEST_F(CardShuffleTest, ACardWithoutSongsIsAFailedShuffle) {
    WriteFile(Card() / "notes.txt", 10, 1);
    const ShuffleOutcome outcome = Shuffle();
    EXPECT_EQ(outcome.end, End::Failed);
    // A failed shuffle must not leave an empty shuffle folder behind.
    EXPECT_FALSE(fs::exists(Card() / kShuffleFolder));
}

}  // namespace
}  // namespace velbrook
