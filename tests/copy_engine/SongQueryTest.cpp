/*
 * Checks the language of the rules that choose songs: what a rule matches, and what is said about
 * a rule that cannot be read. One table parses each rule and tries it on the same three songs,
 * which differ in genre, year, rating, length, plays and script. The other table expects parsing
 * to throw, and compares the position and the message of the error.
 */
#include "copy_engine/SongQuery.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

SongFacts Song(std::string artist, std::string genre, std::int32_t year, std::int32_t rating,
               std::int32_t seconds = 200, std::int64_t plays = 0) {
    SongFacts song;
    // Built before the artist is moved from below, since the moved string may no longer hold the
    // name.
    song.title = "Song of " + artist;
    song.artist = std::move(artist);
    // The same for every song, so "hits" finds all three by their album alone.
    song.album = "Greatest Hits";
    song.genre = std::move(genre);
    song.year = year;
    song.rating = rating;
    song.seconds = seconds;
    song.plays = plays;
    return song;
}

struct MatchCase {
    const char* rule;
    bool abba;  // Abba, Pop, 1976, 4 stars, 3:20, 12 plays
    bool live;  // Queen Live, Rock, 1986, unrated, 6:00, never played
    bool kino;  // Кино, rock, no year, 2 stars
};

class SongQueryMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(SongQueryMatchTest, TheRuleTakesTheSongsItNames) {
    const MatchCase& row = GetParam();
    // Parsed once and used for all three songs, so matching one song must not change the answer
    // for the next.
    const SongQuery query = SongQuery::Parse(row.rule);
    EXPECT_EQ(query.Matches(Song("Abba", "Pop", 1976, 4, 200, 12)), row.abba) << row.rule;
    EXPECT_EQ(query.Matches(Song("Queen Live", "Rock", 1986, SongFacts::kUnrated, 360)), row.live) << row.rule;
    EXPECT_EQ(query.Matches(Song("\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "rock", 0, 2)), row.kino) << row.rule;
}

// A missing value meets no comparison: Кино without a year fails "year:..1980", and the unrated
// song fails "rating:<3". Negation turns that around, so "-year:1970..1979" and "-rating:>=1" take
// them. Terms side by side must all hold and bind tighter than OR. In quotes OR is an ordinary
// word, which none of the songs contains. Lengths are seconds or minutes and seconds: 5:00 is 300,
// below the 360 of Queen Live.
INSTANTIATE_TEST_SUITE_P(
    Rules, SongQueryMatchTest,
    testing::Values(MatchCase{"", true, true, true}, MatchCase{"   ", true, true, true},
                    MatchCase{"genre:rock", false, true, true}, MatchCase{"GENRE:ROCK", false, true, true},
                    MatchCase{"genre:rock -artist:live", false, false, true},
                    MatchCase{"year:1970..1979", true, false, false}, MatchCase{"year:1980..", false, true, false},
                    MatchCase{"year:..1980", true, false, false}, MatchCase{"-year:1970..1979", false, true, true},
                    MatchCase{"rating:>=3", true, false, false}, MatchCase{"rating:<3", false, false, true},
                    MatchCase{"rating:>4", false, false, false}, MatchCase{"rating:=2", false, false, true},
                    MatchCase{"rating:4", true, false, false}, MatchCase{"-rating:>=1", false, true, false},
                    MatchCase{"length:>5:00", false, true, false}, MatchCase{"length:<=200", true, false, true},
                    MatchCase{"plays:0", false, true, true}, MatchCase{"plays:>10", true, false, false},
                    MatchCase{"queen", false, true, false}, MatchCase{"hits", true, true, true},
                    MatchCase{"artist:\"queen live\"", false, true, false},
                    MatchCase{"artist:\xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE", false, false, true},
                    MatchCase{"genre:pop OR rating:2", true, false, true},
                    MatchCase{"genre:pop year:1986 OR genre:rock year:1986", false, true, false},
                    MatchCase{"\"OR\"", false, false, false}, MatchCase{"album:\"Greatest Hits\"", true, true, true}));

struct ErrorCase {
    const char* rule;
    // The message counts from 1, so it shows this number plus 1.
    std::size_t at;  // from 0
    const char* says;
};

class SongQueryErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(SongQueryErrorTest, ARuleThatDoesNotReadSaysWhere) {
    const ErrorCase& row = GetParam();
    try {
        SongQuery::Parse(row.rule);
        // Reached only when no error was thrown; without it a rule wrongly accepted would pass the
        // test.
        FAIL() << row.rule << " parsed";
    } catch (const QueryError& error) {
        EXPECT_EQ(error.position, row.at) << row.rule;
        const std::string what = error.what();
        EXPECT_TRUE(what.starts_with("The rule does not read at character " + std::to_string(row.at + 1) + ": "))
            << what;
        EXPECT_NE(what.find(row.says), std::string::npos) << what;
    }
}

// The position is where the offending part begins: in "rating:>=x" the field and colon take 0 to 6
// and the operator 7 and 8, so the value is at 9. An unclosed quote is told at its opening, a
// reversed range at its first year, and a misplaced OR at the OR itself, the second one at 14 when
// two follow each other. A missing value is told just past the text, at 6 for "genre:". "3:75" is
// refused because seconds stop at 59.
INSTANTIATE_TEST_SUITE_P(Rules, SongQueryErrorTest,
                         testing::Values(ErrorCase{"genre:rock colour:red", 11, "no field \"colour\""},
                                         ErrorCase{"genre:", 6, "a value is missing"},
                                         ErrorCase{"artist:\"Miles Davis", 7, "a quote is not closed"},
                                         ErrorCase{"year:19x0", 5, "\"19x0\" is no number"},
                                         ErrorCase{"year:1999..1990", 5, "ends before it begins"},
                                         ErrorCase{"rating:>=x", 9, "\"x\" is no number"},
                                         ErrorCase{"length:3:75", 7, "no number"},
                                         ErrorCase{"year:..", 5, "at least one end"},
                                         ErrorCase{"OR genre:rock", 0, "terms before it"},
                                         ErrorCase{"genre:rock OR", 11, "terms after it"},
                                         ErrorCase{"genre:rock OR OR year:1990", 14, "terms before it"},
                                         ErrorCase{"-", 1, "a value is missing"}));

}  // namespace
}  // namespace velbrook
