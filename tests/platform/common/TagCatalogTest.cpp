/*
 * Runs a tag catalog over forty small files and checks which of them a later catalog reads again.
 * Each test lets one catalog finish, then builds a second over the same state file, so the second
 * starts from what the first wrote there. The fixture's reader logs each path it is given in
 * `read`, which the tests clear between the two runs to see the later reads alone.
 */
#include "platform/common/TagCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "support/FolderAsDrive.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;

using test::FolderAsDrive;

class TagCatalogTest : public testing::Test {
protected:
    TagCatalogTest() {
        for (int i = 0; i < 40; ++i) {
            const std::string name = "song" + std::to_string(i) + ".mp3";
            // Sizes run from 100 bytes for song0 to 139 for song39, so the 500 bytes written to
            // song3 later differ from its first 103.
            test::WriteText(dir.Path() / "music" / name, std::string(100 + i, 'x'));
            songs.Add("Z:\\music\\" + name);
        }
    }

    // A catalog over the test's file whose reader names each song after its file, tab and all.
    TagCatalog Catalog() {
        return TagCatalog(drive, dir.Path() / "state/tags.txt", [this](const std::string& hostPath) {
            // The reader is called from several threads, so the shared list needs the lock. The
            // lambda holds `this`: a catalog must not outlive the fixture.
            const std::lock_guard lock(mutex);
            read.push_back(hostPath);
            SongFacts facts{.title = fs::path(hostPath).filename().string() + "\ttitle", .artist = "Abba"};
            facts.rating = 3;
            facts.plays = 12;
            facts.year = 1976;
            return facts;
        });
    }

    std::vector<SongFacts> FactsOf(TagCatalog& catalog) { return catalog.FactsOf(songs, {}, {}); }

    test::TempDir dir;
    FolderAsDrive drive{dir.Path()};
    PathStore songs;
    std::mutex mutex;
    std::vector<std::string> read;
};

TEST_F(TagCatalogTest, ALaterRunReadsOnlyTheSongsThatChanged) {
    TagCatalog first = Catalog();
    const auto facts = FactsOf(first);
    ASSERT_EQ(facts.size(), 40u);
    EXPECT_EQ(read.size(), 40u);
    EXPECT_EQ(std::set(read.begin(), read.end()).size(), 40u) << "each song read once, on several threads";
    EXPECT_EQ(facts[7].title, "song7.mp3\ttitle") << "in the songs' order";

    read.clear();
    test::WriteText(dir.Path() / "music/song3.mp3", std::string(500, 'y'));
    // song5 keeps its 105 bytes and only its time moves, which tests the time apart from the size.
    fs::last_write_time(dir.Path() / "music/song5.mp3",
                        fs::last_write_time(dir.Path() / "music/song5.mp3") + std::chrono::seconds(2));
    TagCatalog later = Catalog();
    const auto again = FactsOf(later);
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (std::vector<std::string>{(dir.Path() / "music/song3.mp3").string(),
                                              (dir.Path() / "music/song5.mp3").string()}))
        << "a new size and a new time of change are read again";
    EXPECT_EQ(again[7].title, "song7.mp3 title") << "kept on one line: the tab became a space";
    EXPECT_EQ(again[7].artist, "Abba");
    EXPECT_EQ(again[7].rating, 3);
    EXPECT_EQ(again[7].plays, 12);
    EXPECT_EQ(again[7].year, 1976);
}

TEST_F(TagCatalogTest, LinesThatCannotBeReadAndSongsThatAreGoneAreReadAgainOrLeftEmpty) {
    TagCatalog first = Catalog();
    FactsOf(first);
    const fs::path file = dir.Path() / "state/tags.txt";
    // The cut drops the first line's text from its second tab up to its newline, so the lines
    // after it stay whole.
    std::string text = test::ReadText(file);
    // The first line cut short, as a write that stopped halfway leaves it.
    text = text.substr(0, text.find('\t', text.find('\t') + 1)) + text.substr(text.find('\n'));
    test::WriteText(file, text);
    fs::remove(dir.Path() / "music/song9.mp3");
    read.clear();
    TagCatalog later = Catalog();
    const auto facts = FactsOf(later);
    EXPECT_EQ(read.size(), 1u) << "only the song whose line was cut short";
    EXPECT_EQ(facts[9], SongFacts{}) << "a song gone has empty facts";
}

TEST_F(TagCatalogTest, AStoppedScanKeepsOnlyWhatItRead) {
    TagCatalog first = Catalog();
    const auto facts = first.FactsOf(songs, [] { return true; }, {});
    EXPECT_EQ(facts.size(), 40u);
    // The reader sets an artist for each song, so facts that are not empty mark a song that was
    // read. The number may vary: with 4 read before the stop, the later run must read 36.
    const auto known = std::count_if(facts.begin(), facts.end(), [](const SongFacts& f) { return f != SongFacts{}; });
    read.clear();
    TagCatalog later = Catalog();
    FactsOf(later);
    EXPECT_EQ(static_cast<std::ptrdiff_t>(read.size()), 40 - known)
        << "the songs read before Stop are kept; the others are read next time";
}

}  // namespace
}  // namespace velbrook
