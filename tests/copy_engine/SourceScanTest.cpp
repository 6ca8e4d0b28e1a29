/*
 * Checks the walk through the source tree: which songs it lists and in what order, which folders
 * it reports, and how it takes stops, links and folders that vanish. Scan() uses a new SourceScan
 * and a new store at each call, so nothing carries over between two scans in one test. Files are
 * made through host paths, while the expected results are path texts with backslashes, built by
 * MusicText.
 */
#include "copy_engine/SourceScan.h"

#include <gtest/gtest.h>

#include "copy_engine/RunFailure.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;
using test::WriteFile;

using test::Step;

Step Searching(const std::string& folder) { return {Step::Kind::Searching, folder}; }

class SourceScanTest : public EngineFixture {
protected:
    std::vector<std::string> Scan() {
        PathStore found;
        SourceScan(context).GetFiles(view.source, view.options.Formats(), view.options.skipCompanions, found);
        std::vector<std::string> files;
        // Builds strings of their own, which stay valid after the local store is gone.
        for (std::size_t i = 0; i < found.Count(); ++i) files.emplace_back(found.At(i));
        return files;
    }
};

// A Linux name may hold a backslash, which no path text can: such a song is
// set apart to be told, never lost without a word.
TEST_F(SourceScanTest, ASongWhoseNameHoldsABackslashIsSetApart) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows name cannot hold a backslash";
#endif
    WriteFile(Music() / "A/back\\slash.mp3", 1);
    WriteFile(Music() / "A/plain.mp3", 1);
    PathStore found;
    SourceScan scan(context);
    scan.GetFiles(view.source, view.options.Formats(), view.options.skipCompanions, found);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(std::string(found.At(0)), MusicText("A\\plain.mp3"));
    // As a path text the name reads like slash.mp3 in a folder named back, which does not exist,
    // so the song could not be opened by it.
    EXPECT_EQ(scan.Unnamable(), std::vector<std::string>{MusicText("A\\back\\slash.mp3")});
}

TEST_F(SourceScanTest, DepthFirstWithSubFoldersBeforeOwnFiles) {
    WriteFile(Music() / "A/a1.mp3", 1);
    WriteFile(Music() / "B/C/c1.wma", 1);
    WriteFile(Music() / "B/b1.mp3", 1);
    WriteFile(Music() / "r1.mp3", 1);
    WriteFile(Music() / "r2.txt", 1);
    // B's sub-folder C gives c1 before B's own b1, the source's own r1 comes last, and r2.txt is
    // no song.
    EXPECT_EQ(Scan(), (std::vector<std::string>{MusicText("A\\a1.mp3"), MusicText("B\\C\\c1.wma"),
                                                MusicText("B\\b1.mp3"), MusicText("r1.mp3")}));
    // The status is not restored on the way back up: it still names the last folder entered.
    EXPECT_EQ(view.steps.back(), Searching(MusicText("B\\C")));
    EXPECT_EQ(view.steps.front(), Searching(MusicText()));
    // One repaint for each folder entered: the source, A, B and B\C.
    EXPECT_EQ(view.repaints, 4);
}

TEST_F(SourceScanTest, OnlyTheEndingOfTheNameDecides) {
    // The last entry makes a folder whose name ends like a song's: it must be walked and not
    // listed. In song.mp3.bak the format's name stands in the middle and does not count.
    for (const char* name : {"SONG.MP3", "Track.Wma", "song.mp3.bak", "song.m4a", "cover.png", "old.mp3/inner.mp3"}) {
        WriteFile(Music() / name, 1);
    }
    WriteFile(Music() / "Same/x.mp3", 1);
    WriteFile(Music() / "Other/x.mp3", 1);
    // Capitals sort before small letters, so old.mp3 follows Same. Both x.mp3 are listed, since
    // the scan does not merge equal names.
    EXPECT_EQ(Scan(), (std::vector<std::string>{MusicText("Other\\x.mp3"), MusicText("Same\\x.mp3"),
                                                MusicText("old.mp3\\inner.mp3"), MusicText("SONG.MP3"),
                                                MusicText("Track.Wma")}));
}

TEST_F(SourceScanTest, EmptySourceAndTrailingBackslash) {
    view.source = MusicText() + "\\";
    EXPECT_TRUE(Scan().empty());
    EXPECT_EQ(view.steps, std::vector<Step>{Searching(MusicText() + "\\")});
}

TEST_F(SourceScanTest, StopEndsTheWalkAtItsNextTest) {
    WriteFile(Music() / "A/a1.mp3", 1);
    WriteFile(Music() / "B/b1.mp3", 1);
    WriteFile(Music() / "C/c1.mp3", 1);
    // Yields: 1 entering the source, 2 before A, 3 entering A, 4 before B: stop there.
    view.onYield = [this](int number) {
        if (number == 4) stop.raised = true;
    };
    // The songs found before the stop stay in the list.
    EXPECT_EQ(Scan(), std::vector<std::string>{MusicText("A\\a1.mp3")});
    EXPECT_EQ(view.steps.back(), Searching(MusicText("A")));
}

TEST_F(SourceScanTest, LinkBackIntoTheTreeIsNotFollowedAgain) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine cannot make a folder link; the Linux run covers the loop";
#endif
    WriteFile(Music() / "A/a1.mp3", 1);
    // The link leads from A back to the source, so following it would list a1.mp3 again below
    // A\loop\A, and so on without end.
    fs::create_directory_symlink(Music(), Music() / "A/loop");
    EXPECT_EQ(Scan(), std::vector<std::string>{MusicText("A\\a1.mp3")});
}

TEST_F(SourceScanTest, FolderThatVanishesIsSkippedButAMissingSourceFails) {
    WriteFile(Music() / "A/a1.mp3", 1);
    WriteFile(Music() / "B/b1.mp3", 1);
    view.onYield = [this](int number) {
        // The second yield comes after the source has been listed and before A is entered, so the
        // walk meets a folder it knows of but can no longer open.
        if (number == 2) fs::remove_all(Music() / "A");
    };
    EXPECT_EQ(Scan(), std::vector<std::string>{MusicText("B\\b1.mp3")});
    // Taken off so that the second scan has the missing source as its only fault.
    view.onYield = nullptr;
    view.source = MusicText("missing");
    EXPECT_THROW(Scan(), RunFailure);
}

}  // namespace
}  // namespace velbrook
