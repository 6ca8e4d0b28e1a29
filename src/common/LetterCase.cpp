/*
 * Reads UTF-8 one character at a time, maps it to upper case through a table, and either hashes
 * the result or writes it back as UTF-8. A byte that fails to decode travels as a value above the
 * Unicode range, which AppendUtf8 turns back into the same byte. Hashing and folding share
 * NextChar and UpperCase, so texts that fold alike also hash alike.
 */
#include "common/LetterCase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace velbrook {

namespace {

// A run of characters with a common shift: each stride-th one from first to last maps to itself
// plus delta. A stride of 2 suits runs where upper and lower case alternate.
struct UpperRow {
    char32_t first;
    char32_t last;
    std::uint32_t stride;
    std::int32_t delta;
};

constexpr UpperRow kUpperRows[] = {
#include "common/UpperCaseTable.inc"
};

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c >= kRawByteBase) {
        out += static_cast<char>(c - kRawByteBase);
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The index must be below the text's size on entry. It moves at least one byte per call, so a loop
// over broken input still ends.
char32_t NextChar(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    bool valid = length > 0 && i + length <= text.size();
    // Keeps the payload bits of the lead byte: for 0xC3 0xA9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29
    // gives 0xE9.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms, surrogates and values past 0x10FFFF are refused like broken sequences. Only
    // the lead byte is consumed, so the bytes after it are read afresh.
    if (!valid || c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kRawByteBase + lead;
    }
    i += length;
    return c;
}

char32_t UpperCase(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    // Finds the first row that begins after the character, which leaves the row before it as the
    // only candidate. The rows must therefore ascend and not overlap.
    const auto row = std::upper_bound(std::begin(kUpperRows), std::end(kUpperRows), c,
                                      [](char32_t value, const UpperRow& r) { return value < r.first; });
    if (row == std::begin(kUpperRows)) return c;
    const UpperRow& found = *std::prev(row);
    if (c > found.last || (c - found.first) % found.stride != 0) return c;
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + found.delta);
}

std::size_t HashIgnoringCase(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < text.size();) hash = (hash ^ UpperCase(NextChar(text, i))) * 1099511628211ull;
    return static_cast<std::size_t>(hash);
}

std::string FoldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) AppendUtf8(folded, UpperCase(NextChar(text, i)));
    return folded;
}

}  // namespace velbrook
