/*
 * Checks how ratings in several scales become whole stars, and how a song's tags become its facts.
 * The first tests call the conversions directly with tables of values. The others make real songs
 * with FFmpeg, tag them through a short Python script and read them back, so they are skipped
 * where those tools are missing. Files with no readable tags must give empty facts.
 */
#include "platform/taglib/SongFactsReader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
constexpr std::int32_t kUnrated = SongFacts::kUnrated;

// One text rating as it stands in a tag, and the stars it must give.
struct StarsRow {
    const char* what;
    std::int32_t stars;
};

// Windows Media Player's steps (1, 64, 128, 196, 255), a linear scale's
// (51, 102, 153, 204, 255) and MediaMonkey's half stars land on whole stars.
TEST(SongRatingTest, PopularimeterValuesOfEveryCommonMappingAreStars) {
    // A value of 0 means unrated here, while the text ratings below take "0" as a real rating of
    // no stars. The step from one star to two lies somewhere between 51 and 64.
    const std::pair<std::int32_t, std::int32_t> rows[] = {
        {0, kUnrated}, {1, 1},   {13, 1},  {51, 1},  {64, 2},  {102, 2}, {118, 3},
        {128, 3},      {153, 3}, {186, 4}, {196, 4}, {204, 4}, {242, 5}, {255, 5},
    };
    for (const auto& [value, stars] : rows) EXPECT_EQ(StarsOfPopularimeter(value), stars) << value;
}

TEST(SongRatingTest, TextRatingsAreStars) {
    // The scale runs from 0 to 1 and is multiplied by five: 0.6 gives 3, and 0.9 gives 4.5, which
    // rounds up to 5. Text that is no number or lies outside the scale is unrated, not clamped.
    const StarsRow fmps[] = {{"0", 0},          {"0.2", 1},      {"0.6", 3},     {"0.9", 5},        {"1.0", 5},
                             {"1.5", kUnrated}, {"x", kUnrated}, {"", kUnrated}, {"-0.2", kUnrated}};
    for (const auto& row : fmps) EXPECT_EQ(StarsOfFmps(row.what), row.stars) << "FMPS_Rating " << row.what;
    // Two scales share this tag: small values are stars as they stand, with 3.5 rounded up to 4,
    // and larger ones are percent, so 60 / 20 gives 3. Past 100 the rating is dropped.
    const StarsRow rating[] = {{"0", 0},  {"3", 3},  {"5", 5},   {"3.5", 4},        {"20", 1},
                               {"60", 3}, {"80", 4}, {"100", 5}, {"101", kUnrated}, {"", kUnrated}};
    for (const auto& row : rating) EXPECT_EQ(StarsOfRating(row.what), row.stars) << "RATING " << row.what;
}

// Songs made by FFmpeg and tagged by mutagen, as other programs tag them.
class SongFactsReaderTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so Song() can count on both tools.
        if (std::system("command -v ffmpeg > /dev/null && /usr/bin/python3 -c 'import mutagen' 2> /dev/null") != 0) {
            GTEST_SKIP() << "needs ffmpeg and python3-mutagen to make and tag the test songs";
        }
    }

    // Three seconds of tone in the format of `name`'s extension, tagged by the mutagen lines given (`song` is the
    // file).
    std::string Song(const std::string& name, const std::string& codec, const std::string& tagging) {
        const fs::path path = dir.Path() / name;
        const std::string make =
            "ffmpeg -loglevel error -f lavfi -i sine=duration=3 " + codec + " '" + path.string() + "'";
        // ASSERT_EQ would not compile here, since it returns without a value; a failed step is
        // reported and the function goes on.
        EXPECT_EQ(std::system(make.c_str()), 0) << make;
        const fs::path script = dir.Path() / "tag.py";
        // The script is overwritten by each call, which works because the run below ends before
        // Song() returns.
        test::WriteText(script,
                        "import sys\nfrom mutagen.id3 import ID3, PCNT, POPM, TCON, TDRC, TIT2, TPE1\n"
                        "from mutagen.flac import FLAC\nfrom mutagen.mp4 import MP4\n"
                        "from mutagen.oggvorbis import OggVorbis\npath = sys.argv[1]\n" +
                            tagging + "\n");
        const std::string tag = "/usr/bin/python3 '" + script.string() + "' '" + path.string() + "'";
        EXPECT_EQ(std::system(tag.c_str()), 0) << tagging;
        return path.string();
    }

    test::TempDir dir;
};

TEST_F(SongFactsReaderTest, EachFormatsRatingAndPlayCountAreRead) {
    // The two counters differ, 7 and 42, so the test shows which one is taken. The rating of 196
    // is four stars by the table above.
    const SongFacts mp3 =
        ReadSongFacts(Song("a.mp3", "",
                           "t = ID3(path)\n"
                           "t.add(POPM(email='Windows Media Player 9 Series', rating=196, count=7))\n"
                           "t.add(PCNT(count=42))\n"
                           "t.add(TIT2(encoding=3, text='Waterloo')); t.add(TPE1(encoding=3, text='Abba'))\n"
                           "t.add(TCON(encoding=3, text='Pop')); t.add(TDRC(encoding=3, text='1974'))\n"
                           "t.save(v2_version=3)"));
    EXPECT_EQ(mp3.title, "Waterloo");
    EXPECT_EQ(mp3.artist, "Abba");
    EXPECT_EQ(mp3.genre, "Pop");
    EXPECT_EQ(mp3.year, 1974);
    EXPECT_EQ(mp3.rating, 4);
    EXPECT_EQ(mp3.plays, 42) << "the larger of POPM's counter and PCNT";
    EXPECT_EQ(mp3.seconds, 3);

    const SongFacts linear = ReadSongFacts(
        Song("b.mp3", "", "t = ID3(path); t.add(POPM(email='quodlibet@lists.sacredchao.net', rating=51)); t.save()"));
    EXPECT_EQ(linear.rating, 1);

    const SongFacts flac = ReadSongFacts(Song("c.flac", "-c:a flac",
                                              "f = FLAC(path); f['RATING'] = '80'; f['PLAY_COUNT'] = '3'\n"
                                              "f['ALBUMARTIST'] = 'Various'; f['DATE'] = '1994-05-01'; f.save()"));
    EXPECT_EQ(flac.rating, 4);
    EXPECT_EQ(flac.plays, 3);
    EXPECT_EQ(flac.albumArtist, "Various");
    EXPECT_EQ(flac.year, 1994);

    // The two ratings disagree on purpose: 0.4 * 5 is 2 stars, while RATING 100 would give 5.
    const SongFacts ogg = ReadSongFacts(Song("d.ogg", "-c:a libvorbis",
                                             "o = OggVorbis(path); o['FMPS_RATING'] = '0.4'\n"
                                             "o['FMPS_PLAYCOUNT'] = '5'; o['RATING'] = '100'; o.save()"));
    EXPECT_EQ(ogg.rating, 2) << "FMPS_Rating goes before RATING";
    EXPECT_EQ(ogg.plays, 5);

    const SongFacts m4a = ReadSongFacts(Song("e.m4a", "-c:a aac", "m = MP4(path); m['rate'] = ['60']; m.save()"));
    EXPECT_EQ(m4a.rating, 3);

    // The script does nothing for this song, so it carries no rating and no counter.
    const SongFacts none = ReadSongFacts(Song("f.mp3", "", "pass"));
    EXPECT_EQ(none.rating, kUnrated);
    EXPECT_EQ(none.plays, 0);
}

TEST_F(SongFactsReaderTest, ASongWhoseTagsCannotBeReadHasEmptyFacts) {
    const fs::path garbage = dir.Path() / "garbage.mp3";
    test::WriteText(garbage, std::string(5000, 'x'));
    EXPECT_EQ(ReadSongFacts(garbage.string()), SongFacts{});
    EXPECT_EQ(ReadSongFacts((dir.Path() / "missing.flac").string()), SongFacts{});
}

}  // namespace
}  // namespace velbrook
