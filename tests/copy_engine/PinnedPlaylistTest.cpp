/*
 * Checks how a playlist file of the user's is read into card-independent song places, and how a
 * fill run treats the songs pinned that way. The parsing cases hand a file name and its raw bytes
 * to the parser with a small two-drive map, so nothing is read from disk, and compare the songs
 * placed and the entries no drive could place. The run case then puts pinned songs, a rule, an
 * exclusion and a foreign playlist on one card, and follows what a whole copy does with them.
 */
#include "copy_engine/PinnedPlaylist.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/PathText.h"
#include "copy_engine/FillRun.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;

// "/x" is "C:\x", as the Linux drive table writes the root's places; /media/CARD is E:.
class TwoDrives : public PathMap {
public:
    std::optional<std::string> ToHost(const std::string&) const override { return std::nullopt; }
    std::optional<std::string> ToText(const std::string& hostPath) const override {
        // A path without a leading slash has no text here, which is the situation of the
        // "relative/x.m3u" row.
        if (!hostPath.starts_with('/')) return std::nullopt;
        // The prefix tested ends in a slash but only its first 11 characters are cut, so that
        // slash stays: "/media/CARD/old.mp3" becomes "E:/old.mp3", then "E:\old.mp3".
        std::string text = hostPath.starts_with("/media/CARD/") ? "E:" + hostPath.substr(11) : "C:" + hostPath;
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }
};

struct PlaylistCase {
    const char* what;
    const char* file;
    std::string text;
    std::vector<std::string> songs;
    // Kept as the playlist writes them, not as path texts: "a.mp3" stays "a.mp3".
    std::vector<std::string> unplaced;
};

class PinnedPlaylistTest : public testing::TestWithParam<PlaylistCase> {};

TEST_P(PinnedPlaylistTest, EntriesBecomePathTextsInTheirOrder) {
#ifdef _WIN32
    GTEST_SKIP() << "the playlists' places here are Linux host paths, which a Windows path does not resolve";
#endif
    const PlaylistCase& row = GetParam();
    const PinnedPlaylist playlist = ParsePinnedPlaylist(row.file, row.text, TwoDrives());
    EXPECT_EQ(playlist.songs, row.songs) << row.what;
    EXPECT_EQ(playlist.unplaced, row.unplaced) << row.what;
}

// Relative entries start from the playlist's folder, so "../Music" in /home/me/Lists is
// /home/me/Music. Blanks around an entry and a carriage return at its end are dropped, and a drive
// letter comes out in upper case. The Latin-1 byte E9 becomes the UTF-8 pair C3 A9. In the PLS,
// file10 follows File2 because entries go by number, not by text or by line.
INSTANTIATE_TEST_SUITE_P(
    Playlists, PinnedPlaylistTest,
    testing::Values(PlaylistCase{"relative, absolute and Windows-style entries, comments and blank lines",
                                 "/home/me/Lists/Road trip.m3u8",
                                 "#EXTM3U\n#EXTINF:200,Abba - Waterloo\n../Music/Abba/Waterloo.mp3\n\n"
                                 "/media/CARD/old.mp3\r\ne:\\Music\\b.mp3\nC:/Music/c.mp3\n  Kino/d.mp3  \n",
                                 {"C:\\home\\me\\Music\\Abba\\Waterloo.mp3", "E:\\old.mp3", "E:\\Music\\b.mp3",
                                  "C:\\Music\\c.mp3", "C:\\home\\me\\Lists\\Kino\\d.mp3"},
                                 {}},
                    PlaylistCase{"folders written with backslashes, a file:// URL, a byte-order mark",
                                 "/home/me/a.m3u",
                                 "\xEF\xBB\xBFMusic\\Kino\\e.mp3\nfile:///home/me/Music/My%20Song.mp3\n",
                                 {"C:\\home\\me\\Music\\Kino\\e.mp3", "C:\\home\\me\\Music\\My Song.mp3"},
                                 {}},
                    PlaylistCase{"an M3U in Latin-1", "/l/old.m3u", "Caf\xE9.mp3\n", {"C:\\l\\Caf\xC3\xA9.mp3"}, {}},
                    PlaylistCase{
                        "a PLS, by the numbers of its entries",
                        "/l/x.PLS",
                        "[playlist]\nFile2=b.mp3\nTitle2=B\nFile1=a.mp3\nfile10=j.mp3\nNumberOfEntries=3\nVersion=2\n",
                        {"C:\\l\\a.mp3", "C:\\l\\b.mp3", "C:\\l\\j.mp3"},
                        {}},
                    PlaylistCase{"an entry no drive holds", "relative/x.m3u", "a.mp3\n", {}, {"a.mp3"}}));

TEST(PinnedPlaylistNameTest, IsTheFilesNameWithoutItsExtension) {
    EXPECT_EQ(ParsePinnedPlaylist("/l/Road trip.m3u8", "", TwoDrives()).name, "Road trip");
}

class PinnedRunTest : public test::EngineFixture {};

// Pins are the user's own choice: no rule keeps them out, the exclusions do;
// a file of the user's under the playlist's name on the card stays as it is.
TEST_F(PinnedRunTest, PinsPassTheRuleButNotTheExclusionsAndLeaveTheUsersPlaylistAlone) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "live.mp3"}) test::WriteFile(Music() / name, 500, name[0]);
    view.rule = "genre:jazz";
    view.exclusions = "*live*";
    // live.mp3 stands between the other two, so dropping it by the exclusion must leave c.mp3
    // before a.mp3, the pinned order and not the alphabetical one.
    view.pinned = {{"Mix", {MusicText("c.mp3"), MusicText("live.mp3"), MusicText("a.mp3")}, {}}};
    test::WriteFile(Card() / "Mix.m3u8", 20, 1);
    class NoTags : public SongCatalog {
        std::vector<SongFacts> FactsOf(const PathStore& songs, const std::function<bool()>&, const Progress&) override {
            // One default entry for each song, in the order of the paths: without a genre none can
            // meet "genre:jazz", so whatever is copied got there by its pin.
            return std::vector<SongFacts>(songs.Count());
        }
    } catalog;
    run.catalog = &catalog;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, RunOutcome::End::Completed) << outcome.failure;
    // Fatal on purpose, since the next lines index the two copies.
    ASSERT_EQ(outcome.copies.size(), 2u) << "no song meets the rule; the pins go on the card";
    EXPECT_EQ(GetFileName(outcome.copies[0].source), "c.mp3");
    EXPECT_EQ(GetFileName(outcome.copies[1].source), "a.mp3");
    EXPECT_EQ(outcome.excluded, 1);
    EXPECT_EQ(fs::file_size(Card() / "Mix.m3u8"), 20u) << "the user's file keeps its bytes";
    // The playlist that could not take its name is told as a failed copy, yet the run still ends
    // as completed.
    ASSERT_EQ(outcome.failedCopies.size(), 1u);
    EXPECT_EQ(GetFileName(outcome.failedCopies[0].path), "Mix.m3u8");
}

}  // namespace
}  // namespace velbrook
