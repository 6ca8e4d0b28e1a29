/*
 * Looks a character up in a constant table by binary search, so the table's rows must ascend by
 * character.
 */
#include "common/AsciiFold.h"

#include <algorithm>
#include <iterator>

namespace velbrook {

namespace {

struct Fold {
    char32_t character;
    char letter;
};

constexpr Fold kFolds[] = {
#include "common/AsciiFoldTable.inc"
};

}  // namespace

char AsciiLetterFor(char32_t c) {
    const auto found = std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                                        [](const Fold& fold, char32_t wanted) { return fold.character < wanted; });
    // Without an exact row the search stops at a larger character or at the end, hence both tests.
    return found != std::end(kFolds) && found->character == c ? found->letter : 0;
}

}  // namespace velbrook
