#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SongFacts.h"

namespace velbrook {

// A rule that does not read: what is wrong, and where.
struct QueryError : std::runtime_error {
    QueryError(const std::string& what, std::size_t at)
        : std::runtime_error("The rule does not read at character " + std::to_string(at + 1) + ": " + what),
          position(at) {}
    std::size_t position;  // from 0, in bytes
};

// A rule on songs' tags, as the user writes it:
//   genre:rock year:1990..1999 rating:>=3 -artist:Live OR album:"Kind of Blue"
// Terms side by side must all hold; OR (in capitals) separates groups, one of
// which must hold. A term is field:value, or a word that any text field
// holds; a leading "-" negates it. Text fields (title, artist, albumartist,
// album, genre) hold a value they contain, letter case ignored; quotes keep
// spaces in a value. Number fields (year, length in seconds or m:ss, rating
// in stars, plays) take N, A..B, >N, >=N, <N, <=N; a song without the field
// meets none of them.
class SongQuery {
public:
    // Throws QueryError.
    static SongQuery Parse(std::string_view text);
    // An empty text: every song.
    bool Empty() const { return groups_.empty(); }
    bool Matches(const SongFacts& song) const;

    // The text that explains the grammar, for the window's help and the command line's usage.
    static const char* Help();

private:
    enum class Field { Any, Title, Artist, AlbumArtist, Album, Genre, Year, Length, Rating, Plays };
    struct Term {
        Field field = Field::Any;
        bool negated = false;
        std::string text;  // letter case folded
        std::int64_t low = 0;
        std::int64_t high = 0;
    };
    using Group = std::vector<Term>;

    static bool Holds(const Term& term, const SongFacts& song);

    std::vector<Group> groups_;

    friend class QueryParser;
};

}  // namespace velbrook
