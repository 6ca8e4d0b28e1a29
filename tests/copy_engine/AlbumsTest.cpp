/*
 * Tests grouping a list of song paths into albums and copying those albums whole. The first tests
 * stay in memory: they fill a PathStore, derive albums, pools or a track order from it and compare
 * plain indices, so the order of adding paths decides the expected numbers. The AlbumsRunTest
 * cases write real files to a source and a card, set options on the view, call run.CopyAll and
 * compare its counts with the card's tree. Where a test runs twice or more, each run starts from
 * the card the last one left.
 */
#include "copy_engine/Albums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "copy_engine/ArtistBalance.h"
#include "copy_engine/NumberedFolders.h"
#include "copy_engine/TrackOrder.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;
using test::ReadText;
using test::WriteFile;
using End = RunOutcome::End;

// A path's place in the list is its index in the store, which the expected ranges and orders rely
// on.
PathStore StoreOf(std::initializer_list<const char*> paths) {
    PathStore found;
    for (const char* path : paths) found.Add(path);
    return found;
}

TEST(AlbumsTest, AnAlbumIsAFolderThatHoldsSongsDirectly) {
    // As the scan lists them: a folder's sub-folders, then its own songs.
    const PathStore found = StoreOf({"M:\\Abba\\Gold\\1.mp3", "M:\\Abba\\Gold\\2.mp3", "M:\\Abba\\3.mp3",
                                     "M:\\Kino\\Live\\4.mp3", "M:\\5.mp3", "M:\\6.mp3"});
    const Albums albums = Albums::Of(found);
    // Asserted, not just expected, because the loop indexes expected by album and a fifth album
    // would read past its end.
    ASSERT_EQ(albums.Count(), 4u);
    // Each pair is an album's first song and one past its last: {0, 2} is Gold, {2, 3} the song
    // lying in Abba itself, {3, 4} Live, {4, 6} the two loose songs. Kino holds no song directly
    // and so gets no album.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{0, 2}, {2, 3}, {3, 4}, {4, 6}};
    for (std::uint32_t album = 0; album < albums.Count(); ++album) {
        EXPECT_EQ(std::make_pair(albums.First(album), albums.End(album)), expected[album]) << album;
    }
    // Artists in balance over albums: Abba's two albums are one artist, as are the source's loose songs' album.
    const ArtistBalance balance = ArtistBalance::OfAlbums(albums, found, "M:\\");
    // Kino is the third. Counted by songs, the two loose ones would each be an artist of their
    // own.
    EXPECT_EQ(balance.Artists(), 3u);
}

TEST(AlbumsTest, AlbumPoolsFollowTheirSongs) {
    // Four albums of two songs each.
    PathStore found;
    for (int album = 0; album < 4; ++album) {
        for (int song = 0; song < 2; ++song) {
            // Song s of album a gets index 2a + s, so album 2 owns songs 4 and 5.
            found.Add("M:\\A" + std::to_string(album) + "\\", std::to_string(song) + ".mp3");
        }
    }
    DrawPool newNames(8), staleNames(8), allNames(8);
    for (std::uint32_t song = 0; song < 8; ++song) allNames.Insert(song);
    // Album 0 wholly new; album 1 new but had before in part; album 2 on the card in part; album 3 on it wholly.
    for (std::uint32_t song : {0u, 1u, 2u, 4u}) newNames.Insert(song);
    staleNames.Insert(3);
    const Albums::Pools pools = Albums::Of(found).PoolsOf(newNames, staleNames, allNames);
    const auto members = [](const DrawPool& pool) {
        std::vector<std::uint32_t> albums;
        // Positions in a pool run from 1 to Count(), while the indices they give start at 0.
        for (std::int64_t position = 1; position <= pool.Count(); ++position) albums.push_back(pool.IndexAt(position));
        return albums;
    };
    EXPECT_EQ(members(pools.newAlbums), std::vector<std::uint32_t>{0});
    // Album 1 has song 2 new and song 3 stale, which together cover it. Album 2 has song 4 new but
    // song 5 in neither pool, so it is missing from both lists and appears in allAlbums alone.
    EXPECT_EQ(members(pools.staleAlbums), std::vector<std::uint32_t>{1});
    EXPECT_EQ(members(pools.allAlbums), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(AlbumsTest, TrackOrderGoesByTagsThenLeadingDigitsThenNames) {
    const PathStore found = StoreOf({"M:\\A\\Zebra.mp3", "M:\\A\\b.mp3", "M:\\A\\10 Ten.mp3", "M:\\A\\2 Two.mp3",
                                     "M:\\A\\Alpha.mp3", "M:\\A\\tagged 3.mp3", "M:\\A\\tagged disc 2.mp3"});
    // A tag is disc, then track, with 0 where the tag gives none.
    const std::map<std::string, TrackTag> tags = {{"M:\\A\\tagged 3.mp3", {0, 3}},
                                                  {"M:\\A\\tagged disc 2.mp3", {2, 1}}};
    const auto tagOf = [&](const std::string& path) {
        const auto tag = tags.find(path);
        return tag == tags.end() ? TrackTag{} : tag->second;
    };
    std::vector<std::string> order;
    for (const auto index : InTrackOrder({0, 1, 2, 3, 4, 5, 6}, found, tagOf)) order.emplace_back(found.At(index));
    // Without a disc, tag tracks and leading digits share one scale: 2, 3, 10. Disc 2 track 1
    // follows them because disc is compared first. A plain byte comparison would put "10 Ten"
    // before "2 Two" and "Zebra" before "b".
    const std::vector<std::string> expected = {"M:\\A\\2 Two.mp3",         "M:\\A\\tagged 3.mp3", "M:\\A\\10 Ten.mp3",
                                               "M:\\A\\tagged disc 2.mp3", "M:\\A\\Alpha.mp3",    "M:\\A\\b.mp3",
                                               "M:\\A\\Zebra.mp3"};
    EXPECT_EQ(order, expected) << "numbers before names, disc before track, names in any letter case";
}

TEST(AlbumsTest, NumberedAlbumFolderNames) {
    struct Case {
        const char* name;
        int number;
        const char* album;  // nullptr: no numbered album folder
    };
    // The refused names show the rule: at least three digits, a number above zero, a space, and
    // some album name after it. A fourth digit is allowed, so numbering can go on past 999.
    const Case cases[] = {{"001 Abba - Gold", 1, "Abba - Gold"},
                          {"1000 Kino", 1000, "Kino"},
                          {"007", 0, nullptr},
                          {"07 Abba", 0, nullptr},
                          {"000 Abba", 0, nullptr},
                          {"001Abba", 0, nullptr},
                          {"001 ", 0, nullptr}};
    for (const auto& [name, number, album] : cases) {
        const auto numbered = NumberedAlbumOf(name);
        ASSERT_EQ(numbered.has_value(), album != nullptr) << name;
        if (!numbered) continue;
        EXPECT_EQ(numbered->number, number) << name;
        EXPECT_EQ(numbered->album, album) << name;
    }
}

class AlbumsRunTest : public EngineFixture {
protected:
    AlbumsRunTest() { view.options.albums = true; }
    // The songs started, as "Folder/name", in the order the run took them.
    std::vector<std::string> Started() const {
        std::vector<std::string> names;
        for (const auto& [phase, path] : view.Started()) {
            // A path text: "M:\music\Abba\Gold\01 Intro.mp3" gives "Gold/01 Intro.mp3".
            const auto name = path.rfind('\\');
            // The search restarts one character before the last separator to find the one ahead of
            // it, so a path needs a separator after its first character.
            const auto folder = path.rfind('\\', name - 1);
            names.push_back(path.substr(folder + 1, name - folder - 1) + "/" + path.substr(name + 1));
        }
        return names;
    }
};

TEST_F(AlbumsRunTest, EachAlbumLandsWholeInTrackOrderInAFolderOfItsOwn) {
    WriteFile(Music() / "Abba/Gold/10 Waterloo.mp3", 1000, 1);
    WriteFile(Music() / "Abba/Gold/2 SOS.mp3", 1100, 2);
    WriteFile(Music() / "Abba/Gold/01 Intro.mp3", 1200, 3);
    WriteFile(Music() / "Abba/Gold/skit.mp3", 1300, 4);
    WriteFile(Music() / "Abba/Live/01 Intro.mp3", 1400, 5);
    WriteFile(Music() / "Kino/03.mp3", 1500, 6);
    WriteFile(Music() / "loose.mp3", 1600, 7);
    view.exclusions = "*skit*";
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    EXPECT_EQ(outcome.excluded, 1) << "exclusions apply per song";
    // The tree is listed in name order, which puts "10 Waterloo" before "2 SOS". It says nothing
    // of the copying order, so that is checked through Started() below.
    const std::vector<std::string> expected = {"Abba - Gold/01 Intro.mp3",
                                               "Abba - Gold/10 Waterloo.mp3",
                                               "Abba - Gold/2 SOS.mp3",
                                               "Abba - Live/01 Intro.mp3",
                                               "Kino/03.mp3",
                                               "music/loose.mp3"};
    EXPECT_EQ(CardTree(), expected) << "an album folder below the artist, the artist's own, the source's own";
    // Both albums have an "01 Intro.mp3", of 1200 and 1400 bytes; comparing the text shows that
    // neither took the other's place.
    EXPECT_EQ(ReadText(Card() / "Abba - Live/01 Intro.mp3"), ReadText(Music() / "Abba/Live/01 Intro.mp3"));
    const std::vector<std::string> started = Started();
    const auto at = [&](const std::string& name) { return std::find(started.begin(), started.end(), name); };
    // Must hold before the next line, which adds 1 to this iterator; that is undefined on end().
    ASSERT_NE(at("Gold/01 Intro.mp3"), started.end());
    EXPECT_EQ(at("Gold/2 SOS.mp3"), at("Gold/01 Intro.mp3") + 1) << "track order within the album";
    EXPECT_EQ(at("Gold/10 Waterloo.mp3"), at("Gold/2 SOS.mp3") + 1);

    view.beforeCopying = kKeepOldSongs;
    const RunOutcome again = run.CopyAll();
    EXPECT_EQ(again.copied, 0);
    // Three songs of Gold, one of Live, one of Kino and the loose one; the excluded skit is not
    // counted.
    EXPECT_EQ(again.namesakes, 6) << "each song is on the card in its album's folder";
}

TEST_F(AlbumsRunTest, AnAlbumThatDoesNotFitWholeIsSkippedForTheNextOne) {
    if (!MountCard(2 << 20)) GTEST_SKIP() << MountRefusal();
    // The sizes decide the test: this album needs 2700 KB of a 2048 KB card, a small one 1200 KB,
    // both small ones 2400 KB. So exactly one small album fits, and either may be the one drawn.
    for (int song = 0; song < 3; ++song)
        WriteFile(Music() / "Big/Box" / (std::to_string(song) + ".mp3"), 900 << 10, song);
    for (const char* album : {"Small/One", "Small/Two"}) {
        for (int song = 0; song < 2; ++song)
            WriteFile(Music() / album / (std::to_string(song) + ".mp3"), 600 << 10, 10 + song);
    }
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    std::map<std::string, int> songsIn;
    for (const auto& path : CardTree()) ++songsIn[path.substr(0, path.find('/'))];
    EXPECT_FALSE(songsIn.contains("Big - Box")) << "2.7 MB never fit on a 2 MB card";
    EXPECT_EQ(songsIn.size(), 1u) << "one small album fills the card as far as whole albums go";
    for (const auto& [album, songs] : songsIn) EXPECT_EQ(songs, 2) << album << " is partial";
    // Three songs of Big/Box and two of the small album that came second.
    EXPECT_EQ(outcome.noRoom, 5) << "the songs of the albums left out for room";
}

TEST_F(AlbumsRunTest, NumberedAlbumFoldersKeepTheirNumbersAndNewOnesComeAfter) {
    // With albums on, a value above 0 here numbers the album folders; 0, set further down, leaves
    // them plain.
    view.options.songsPerFolder = 10;
    WriteFile(Music() / "Abba/Gold/01.mp3", 1000, 1);
    WriteFile(Music() / "Abba/Gold/02.mp3", 1000, 2);
    WriteFile(Music() / "Kino/Live/01.mp3", 1000, 3);
    WriteFile(Card() / "004 Abba - Gold/01.mp3", 1000, 1);
    WriteFile(Card() / "007 Other - Album/01.mp3", 500, 9);
    WriteFile(Card() / "Podcasts/episode.mp3", 500, 9);
    view.beforeCopying = kKeepOldSongs;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    // Kino - Live gets 005, following 004, the highest number held by an album of the source. The
    // 007 folder belongs to an album the source does not have, so it neither moves the count nor
    // is touched.
    const std::vector<std::string> expected = {"004 Abba - Gold/01.mp3", "004 Abba - Gold/02.mp3",
                                               "005 Kino - Live/01.mp3", "007 Other - Album/01.mp3",
                                               "Podcasts/episode.mp3"};
    EXPECT_EQ(CardTree(), expected) << "the missing song joins its album's folder; a new album comes next";
    EXPECT_EQ(outcome.namesakes, 1);

    // Without numbers, deleting takes only the album folders the run writes into: a
    // numbered folder is the run's only while it numbers albums.
    WriteFile(Card() / "Kino - Live/old.mp3", 500, 8);
    view.beforeCopying = kDeleteOldSongs;
    view.options.songsPerFolder = 0;
    const RunOutcome again = run.CopyAll();
    // Just "Kino - Live/old.mp3": the plain "Abba - Gold" did not exist yet, and the numbered
    // folders are not this run's.
    EXPECT_EQ(again.deleted, 1);
    const std::vector<std::string> after = {
        "004 Abba - Gold/01.mp3", "004 Abba - Gold/02.mp3", "005 Kino - Live/01.mp3", "007 Other - Album/01.mp3",
        "Abba - Gold/01.mp3",     "Abba - Gold/02.mp3",     "Kino - Live/01.mp3",     "Podcasts/episode.mp3"};
    EXPECT_EQ(CardTree(), after);

    // Numbered again, it takes the source's album folders, numbered or not, and nothing else.
    view.options.songsPerFolder = 10;
    const RunOutcome numbered = run.CopyAll();
    // Two songs in 004, one in 005, two in the plain "Abba - Gold" and one in the plain "Kino -
    // Live". With those gone no album of the source holds a number, so numbering starts again at
    // 001.
    EXPECT_EQ(numbered.deleted, 6);
    const std::vector<std::string> last = {"001 Abba - Gold/01.mp3", "001 Abba - Gold/02.mp3", "002 Kino - Live/01.mp3",
                                           "007 Other - Album/01.mp3", "Podcasts/episode.mp3"};
    EXPECT_EQ(CardTree(), last);
}

// A folder of the user's whose name reads as a number and an album's name is
// no album folder of a run that does not number albums.
TEST_F(AlbumsRunTest, AUsersFolderNamedLikeANumberedAlbumIsLeftAlone) {
    WriteFile(Music() / "Hits/01.mp3", 1000, 1);
    WriteFile(Card() / "100 Hits/mine.mp3", 500, 2);
    WriteFile(Card() / "Hits/old.mp3", 500, 3);
    view.beforeCopying = kDeleteOldSongs;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed);
    // "Hits/old.mp3" goes, while "100 Hits" stays although its name without the number is the
    // album's.
    EXPECT_EQ(outcome.deleted, 1);
    EXPECT_EQ(CardTree(), (std::vector<std::string>{"100 Hits/mine.mp3", "Hits/01.mp3"}));
}

}  // namespace
}  // namespace velbrook
