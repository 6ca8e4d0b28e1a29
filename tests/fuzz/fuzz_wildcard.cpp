// The wildcard matcher against a reference of the tests' own: the same
// pattern rules, read by a tokenizer of its own and matched by dynamic
// programming over every split instead of the matcher's greedy star.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "common/LetterCase.h"
#include "common/Wildcard.h"

namespace {

using velbrook::UpperCase;

// One step of a pattern. literal counts for Literal alone, negate and ranges for Class alone; a
// single character in a class is stored as a range whose two ends are equal.
struct Item {
    enum Kind { Star, Any, Digit, Literal, Class } kind;
    char32_t literal = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges = {};
};

// Tries the character as it is, in upper case and in ASCII lower case, then compares upper case
// with the raised ends. For [a-c], 'B' is inside through its lower form 'b'. The last line flips
// the result for a class that began with '!'.
bool InClass(const Item& item, char32_t c) {
    const char32_t upper = UpperCase(c);
    const char32_t lower = upper >= 'A' && upper <= 'Z' ? upper + 32 : c;
    bool inside = false;
    for (const auto& [low, high] : item.ranges) {
        for (const char32_t x : {c, upper, lower}) inside = inside || (x >= low && x <= high);
        inside = inside || (upper >= UpperCase(low) && upper <= UpperCase(high));
    }
    return inside != item.negate;
}

bool Takes(const Item& item, char32_t c) {
    switch (item.kind) {
        case Item::Any: return true;
        case Item::Digit: return c >= '0' && c <= '9';
        case Item::Literal: return UpperCase(c) == UpperCase(item.literal);
        case Item::Class: return InClass(item, c);
        case Item::Star: break;
    }
    // A star takes no single character here; Reference handles it before asking.
    return false;
}

// Turns decoded characters into items in one pass, so Reference needs no knowledge of the
// pattern's syntax.
std::vector<Item> Read(const std::vector<char32_t>& p) {
    std::vector<Item> items;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '*') {
            items.push_back({Item::Star});
        } else if (p[i] == '?') {
            items.push_back({Item::Any});
        } else if (p[i] == '#') {
            items.push_back({Item::Digit});
        } else if (p[i] == '[') {
            Item item{Item::Class};
            std::size_t j = i + 1;
            if (j < p.size() && p[j] == '!') {
                item.negate = true;
                ++j;
            }
            while (j < p.size() && p[j] != ']') {
                // A '-' makes a range only with a character after it that isn't ']'. [a-c] is one
                // range and uses three characters, while [a-] holds 'a' and '-' as two single
                // ones.
                const bool range = j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']';
                item.ranges.push_back({p[j], range ? p[j + 2] : p[j]});
                j += range ? 3 : 1;
            }
            if (j >= p.size()) {
                items.push_back({Item::Literal, '['});  // never closed: itself
                // i still stands on the '[', so what follows is read again as ordinary pattern:
                // "[a*" gives the literals '[' and 'a', then a star.
                continue;
            }
            i = j;
            // An empty [] adds no item and so matches the empty text. [!] is kept: with no ranges
            // to be inside, it takes any one character.
            if (!item.ranges.empty() || item.negate) items.push_back(item);
        } else {
            items.push_back({Item::Literal, p[i]});
        }
    }
    return items;
}

// Fills the table row by row, each cell relying on the row above or the cell to its left, so both
// loops must run upwards.
bool Reference(const std::vector<char32_t>& text, const std::vector<Item>& items) {
    // matches[i][j]: the first i items match the first j characters.
    std::vector<std::vector<bool>> matches(items.size() + 1, std::vector<bool>(text.size() + 1, false));
    // No items match the empty text only; the rest of row 0 stays false, so characters left over
    // fail the match.
    matches[0][0] = true;
    for (std::size_t i = 1; i <= items.size(); ++i) {
        for (std::size_t j = 0; j <= text.size(); ++j) {
            if (items[i - 1].kind == Item::Star) {
                // The star takes nothing (the row above) or one character more (the cell to the
                // left). For "a*" and "abc", matches[1][1] makes matches[2][1] true, which carries
                // on to matches[2][3].
                matches[i][j] = matches[i - 1][j] || (j > 0 && matches[i][j - 1]);
            } else {
                matches[i][j] = j > 0 && matches[i - 1][j - 1] && Takes(items[i - 1], text[j - 1]);
            }
        }
    }
    return matches[items.size()][text.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The table grows with the product of pattern and text lengths, so long inputs are skipped to
    // keep each run short.
    if (size > 400) return 0;
    const auto parts = velbrook::fuzz::Parts(data, size);
    const std::string& pattern = parts[0];
    // Without a NUL byte the whole input serves as both pattern and text.
    const std::string& text = parts.size() > 1 ? parts[1] : parts[0];
    const bool matched = velbrook::WildcardMatch(text, pattern);
    const auto items = Read(velbrook::DecodeForMatch(pattern));
    velbrook::fuzz::Expect(matched == Reference(velbrook::DecodeForMatch(text), items),
                           "the matcher agrees with the reference");
    // Escaping must leave no character of the text with a wildcard meaning, whatever brackets or
    // stars it holds.
    velbrook::fuzz::Expect(velbrook::WildcardMatch(text, velbrook::EscapeWildcards(text)),
                           "an escaped text matches itself");
    return 0;
}
