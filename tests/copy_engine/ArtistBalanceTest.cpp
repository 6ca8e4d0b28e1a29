/*
 * Tests drawing songs so that each artist, not each song, has an equal chance. An artist is a
 * range of song indices given by its first song; Draw picks from the artists that ArtistsIn found
 * in a pool, and the caller removes the drawn song.
 */
#include "copy_engine/ArtistBalance.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace velbrook {
namespace {

RandomDraw SeededDraw() {
    return RandomDraw([] { return std::int64_t{43200}; }, 2026);
}

DrawPool Everything(std::uint32_t songs) {
    DrawPool pool(songs);
    for (std::uint32_t i = 0; i < songs; ++i) pool.Insert(i);
    return pool;
}

TEST(ArtistBalanceTest, EveryArtistHasTheSameChanceWhateverTheirSongs) {
    // One artist of 500 songs, then nine of 5 each.
    std::vector<std::uint32_t> firsts{0};
    // Gives 0, 500, 505 and so on to 540; the total of 545 closes the last range.
    for (std::uint32_t artist = 0; artist < 9; ++artist) firsts.push_back(500 + artist * 5);
    const ArtistBalance balance(firsts, 545);
    const DrawPool pool = Everything(545);
    DrawPool artists = balance.ArtistsIn(pool);
    RandomDraw random = SeededDraw();
    std::map<std::uint32_t, int> chosen;
    for (int draw = 0; draw < 10'000; ++draw) {
        const std::uint32_t song = balance.Draw(pool, artists, random);
        ++chosen[song < 500 ? 0 : 1 + (song - 500) / 5];
    }
    ASSERT_EQ(chosen.size(), 10u);
    for (const auto& [artist, times] : chosen) {
        // 10,000 draws over ten artists give about 1000 each. Drawn by song, the first would get
        // some 9,170.
        EXPECT_NEAR(times, 1000, 100) << "artist " << artist;
    }
}

TEST(ArtistBalanceTest, EachSongOfThePoolIsDrawnOnceAndEmptiedArtistsDropOut) {
    const ArtistBalance balance({0, 3, 4, 9}, 12);
    DrawPool pool(12);
    for (const std::uint32_t song : {0u, 2u, 3u, 5u, 8u, 9u, 11u}) pool.Insert(song);
    DrawPool artists = balance.ArtistsIn(pool);
    EXPECT_EQ(artists.Count(), 4);
    RandomDraw random = SeededDraw();
    std::set<std::uint32_t> drawn;
    while (pool.Count() > 0) {
        const std::uint32_t song = balance.Draw(pool, artists, random);
        EXPECT_TRUE(pool.Contains(song));
        drawn.insert(song);
        // The loop removes just the song; dropping an artist left without songs is up to Draw.
        pool.Remove(song);
    }
    EXPECT_EQ(drawn, (std::set<std::uint32_t>{0, 2, 3, 5, 8, 9, 11}));
}

TEST(ArtistBalanceTest, AnArtistIsTheFirstFolderBelowTheSource) {
    PathStore found;
    for (const char* path : {"C:\\Music\\Abba\\Gold\\1.mp3", "C:\\Music\\Abba\\2.mp3", "C:\\Music\\ABBA\\3.mp3",
                             "C:\\Music\\Kino\\4.mp3", "C:\\Music\\5.mp3", "C:\\Music\\6.mp3"}) {
        found.Add(path);
    }
    const ArtistBalance balance = ArtistBalance::Of(found, "C:\\Music");
    EXPECT_EQ(balance.Artists(), 4u) << "Abba (in any letter case), Kino, and each song of the source itself";
}

}  // namespace
}  // namespace velbrook
