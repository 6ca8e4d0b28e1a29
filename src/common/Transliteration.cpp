/*
 * Finds a character's Latin spelling by binary search in a constant table. The result is a view of
 * text that lasts as long as the program, so callers need keep nothing alive.
 */
#include "common/Transliteration.h"

#include <algorithm>
#include <iterator>

namespace velbrook {

namespace {

struct Letters {
    char32_t character;
    std::string_view latin;
};

constexpr Letters kLetters[] = {
#include "common/TransliterationTable.inc"
};

// Stops the build when a row is out of order, since the binary search could then miss characters
// that are in the table.
static_assert(std::is_sorted(std::begin(kLetters), std::end(kLetters),
                             [](const Letters& a, const Letters& b) { return a.character < b.character; }));

}  // namespace

std::string_view LatinLettersFor(char32_t c) {
    const auto found =
        std::lower_bound(std::begin(kLetters), std::end(kLetters), c,
                         [](const Letters& letters, char32_t wanted) { return letters.character < wanted; });
    return found != std::end(kLetters) && found->character == c ? found->latin : std::string_view{};
}

}  // namespace velbrook
