/*
 * Turns a rule's text into groups of terms and tests songs' facts against them. QueryParser walks
 * the text with one cursor, at_: Parse splits the groups at OR, Term reads one field and its
 * value, and ReadRange brings the forms of a number to inclusive bounds. Matches looks for one
 * group whose terms are all met, while Holds answers for a single term and leaves its minus to
 * Matches. A text that does not read throws QueryError with a byte position, so no half-read rule
 * is returned.
 */
#include "copy_engine/SongQuery.h"

#include <charconv>
#include <limits>
#include <utility>

#include "common/LetterCase.h"

namespace velbrook {

namespace {

// These stand for the open end of a range, so that a comparison with both bounds needs no special
// case.
constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The field holds the folded text, letter case ignored; folded into a buffer
// kept from call to call, as a rule meets every song of a library.
bool Contains(std::string_view field, const std::string& folded) {
    // One buffer per thread, so that songs can be matched on several threads without sharing it.
    // The search below compares bytes, so `folded` must already have its letter case folded.
    thread_local std::string buffer;
    buffer.clear();
    for (std::size_t i = 0; i < field.size();) AppendUtf8(buffer, UpperCase(NextChar(field, i)));
    return buffer.find(folded) != std::string::npos;
}

}  // namespace

// Reads a rule's text a word at a time.
class QueryParser {
public:
    // The parser keeps only a view: the text must live until Parse returns.
    explicit QueryParser(std::string_view text) : text_(text) {}

    SongQuery Parse() {
        SongQuery query;
        SongQuery::Group group;
        std::size_t orAt = 0;
        bool afterOr = false;
        while (SkipSpaces()) {
            const std::size_t start = at_;
            // A quoted "OR" is a word to search for, so the quote is tested first. Word moves the
            // cursor, which is why it is set back below before Term reads the same place again.
            if (text_[at_] != '"' && Word() == "OR") {
                if (group.empty()) throw QueryError("OR needs terms before it", start);
                // The exchange leaves the group empty, so in "a OR OR b" the second OR is refused
                // for having no terms before it.
                query.groups_.push_back(std::exchange(group, {}));
                orAt = start;
                afterOr = true;
                continue;
            }
            at_ = start;
            group.push_back(Term());
            afterOr = false;
        }
        // The position reported is that of the last OR, not the end of the text. A text without
        // terms is no error: it gives no groups, and such a rule matches every song.
        if (afterOr) throw QueryError("OR needs terms after it", orAt);
        if (!group.empty()) query.groups_.push_back(std::move(group));
        return query;
    }

private:
    using Field = SongQuery::Field;

    bool SkipSpaces() {
        while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
        return at_ < text_.size();
    }

    // The text up to the next space, or to its closing quote.
    std::string Word() {
        // There is no escape, so a quoted value cannot hold a quote itself. Empty quotes return an
        // empty text, which Term refuses.
        if (at_ < text_.size() && text_[at_] == '"') {
            const std::size_t open = at_;
            const std::size_t close = text_.find('"', open + 1);
            if (close == std::string_view::npos) throw QueryError("a quote is not closed", open);
            at_ = close + 1;
            return std::string(text_.substr(open + 1, close - open - 1));
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != '"') ++at_;
        return std::string(text_.substr(start, at_ - start));
    }

    SongQuery::Term Term() {
        SongQuery::Term term;
        // The minus may be the last character, so the cursor can now be at the end of the text. A
        // lone "-" then reads an empty value and throws.
        if (text_[at_] == '-') {
            term.negated = true;
            ++at_;
        }
        const std::size_t start = at_;
        const std::size_t colon = text_.find(':', at_);
        const bool quoted = at_ < text_.size() && text_[at_] == '"';
        // The colon must belong to this word: in "rock year:1990" it comes after a space, so
        // "rock" searches any text field. Only the first colon splits, so title:a:b looks for
        // "a:b".
        if (!quoted && colon != std::string_view::npos && !HasSpace(at_, colon)) {
            term.field = FieldNamed(text_.substr(at_, colon - at_), start);
            at_ = colon + 1;
        }
        const std::size_t valueAt = at_;
        const std::string value = Word();
        if (value.empty()) throw QueryError("a value is missing", valueAt);
        if (Textual(term.field)) {
            term.text = FoldCase(value);
        } else {
            ReadRange(term, value, valueAt);
        }
        return term;
    }

    bool HasSpace(std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to; ++i) {
            if (IsSpace(text_[i]) || text_[i] == '"') return true;
        }
        return false;
    }

    // Relies on the order of Field: Any and the text fields stand before Year. A new text field
    // placed after Genre would be read as a number.
    static bool Textual(Field field) { return field <= Field::Genre; }

    static Field FieldNamed(std::string_view name, std::size_t at) {
        static constexpr std::pair<std::string_view, Field> kFields[] = {
            {"TITLE", Field::Title},   {"ARTIST", Field::Artist}, {"ALBUMARTIST", Field::AlbumArtist},
            {"ALBUM", Field::Album},   {"GENRE", Field::Genre},   {"YEAR", Field::Year},
            {"LENGTH", Field::Length}, {"RATING", Field::Rating}, {"PLAYS", Field::Plays},
        };
        const std::string folded = FoldCase(name);
        for (const auto& [fieldName, field] : kFields) {
            if (folded == fieldName) return field;
        }
        throw QueryError("there is no field \"" + std::string(name) +
                             "\" (title, artist, albumartist, album, genre, year, length, rating, plays)",
                         at);
    }

    // A number, or for a length also minutes and seconds ("3:30").
    static std::int64_t Number(std::string_view text, Field field, std::size_t at) {
        std::int64_t number = 0;
        const char* end = text.data() + text.size();
        // For a length of "3:30" this stops at the colon with 3; the seconds then give 3 * 60 + 30
        // = 210. "3:5" and "3:75" are refused.
        auto [next, error] = std::from_chars(text.data(), end, number);
        if (error == std::errc{} && field == Field::Length && next != end && *next == ':') {
            std::int64_t seconds = 0;
            const char* secondsAt = next + 1;
            const auto read = std::from_chars(secondsAt, end, seconds);
            next = read.ptr;
            error = read.ec;
            if (next - secondsAt != 2 || seconds >= 60) error = std::errc::invalid_argument;
            number = number * 60 + seconds;
        }
        // Leftover text, as in "1990s", is refused here, as is a number too large for 64 bits.
        if (error != std::errc{} || next != end || text.empty()) {
            throw QueryError("\"" + std::string(text) + "\" is no number", at);
        }
        return number;
    }

    static void ReadRange(SongQuery::Term& term, std::string_view value, std::size_t at) {
        // The longer signs come first: otherwise ">=3" would match ">" and leave "=3", which is no
        // number.
        static constexpr std::string_view kComparisons[] = {">=", "<=", ">", "<", "="};
        for (const std::string_view sign : kComparisons) {
            if (!value.starts_with(sign)) continue;
            const std::int64_t number = Number(value.substr(sign.size()), term.field, at + sign.size());
            const bool strict = sign.size() == 1 && sign != "=";
            term.low = kLowest;
            term.high = kHighest;
            // Bounds are inclusive whole numbers, so ">3" gives low 4, "<3" gives high 2, and "=3"
            // sets both to 3. The tests against the extremes keep the step by one from
            // overflowing.
            if (sign != "<" && sign != "<=") term.low = strict && number < kHighest ? number + 1 : number;
            if (sign != ">" && sign != ">=") term.high = strict && number > kLowest ? number - 1 : number;
            return;
        }
        if (const std::size_t dots = value.find(".."); dots != std::string_view::npos) {
            const std::string_view low = value.substr(0, dots);
            const std::string_view high = value.substr(dots + 2);
            if (low.empty() && high.empty()) throw QueryError("a range needs at least one end", at);
            term.low = low.empty() ? kLowest : Number(low, term.field, at);
            term.high = high.empty() ? kHighest : Number(high, term.field, at + dots + 2);
            // Equal ends are allowed: 5..5 means just 5.
            if (term.low > term.high) throw QueryError("the range ends before it begins", at);
            return;
        }
        term.low = term.high = Number(value, term.field, at);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

SongQuery SongQuery::Parse(std::string_view text) { return QueryParser(text).Parse(); }

bool SongQuery::Holds(const Term& term, const SongFacts& song) {
    const auto contains = [&](const std::string& field) { return Contains(field, term.text); };
    const auto within = [&](std::int64_t value) { return value >= term.low && value <= term.high; };
    switch (term.field) {
        case Field::Any:
            return contains(song.title) || contains(song.artist) || contains(song.albumArtist) ||
                   contains(song.album) || contains(song.genre);
        case Field::Title: return contains(song.title);
        case Field::Artist: return contains(song.artist);
        case Field::AlbumArtist: return contains(song.albumArtist);
        case Field::Album: return contains(song.album);
        case Field::Genre: return contains(song.genre);
        // A year of 0 or less counts as missing and never holds. With a minus the result is turned
        // round, so -year:1990 also takes songs without a year.
        case Field::Year: return song.year > 0 && within(song.year);
        case Field::Length: return song.seconds > 0 && within(song.seconds);
        // 0 stars is a rating of its own, apart from kUnrated, so rating:0 does not take unrated
        // songs.
        case Field::Rating: return song.rating != SongFacts::kUnrated && within(song.rating);
        case Field::Plays: return within(song.plays);
    }
    return false;
}

bool SongQuery::Matches(const SongFacts& song) const {
    // Needed because the loop below finds no group in an empty rule and would refuse every song.
    if (groups_.empty()) return true;
    for (const Group& group : groups_) {
        bool all = true;
        for (const Term& term : group) {
            // Equal values mean the term is not met: a plain term that does not hold, or one with
            // a minus that does.
            if (Holds(term, song) == term.negated) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

const char* SongQuery::Help() {
    return "Only songs whose tags meet this rule are drawn (empty: every song).\n"
           "  field:value     title, artist, albumartist, album and genre contain the value\n"
           "                  (letter case ignored); a word alone, any of them\n"
           "  \"two words\"     quotes keep spaces: artist:\"Miles Davis\"\n"
           "  year:1990..1999 a range; also 1990.. and ..1999\n"
           "  rating:>=3      comparisons >, >=, <, <=, =: year, length (seconds or m:ss),\n"
           "                  rating (stars 0 to 5) and plays\n"
           "  -artist:Live    a minus in front: the songs that do not meet the term\n"
           "  a b OR c        terms side by side must all hold; OR between groups, one must\n"
           "Example: genre:rock year:1990..1999 rating:>=3 -artist:Live";
}

}  // namespace velbrook
