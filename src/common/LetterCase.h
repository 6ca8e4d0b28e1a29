#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velbrook {

// A byte that is not part of valid UTF-8 reads as this plus the byte: a
// character of its own that equals no real one.
constexpr char32_t kRawByteBase = 0x110000;

// The next character of UTF-8 text at `i`, which is advanced past it.
char32_t NextChar(std::string_view text, std::size_t& i);
// Appends a character as UTF-8; a raw byte (kRawByteBase + byte) as that byte.
void AppendUtf8(std::string& out, char32_t c);

// The simple uppercase mapping of a character, without regard to locale: the
// way exFAT's up-case table (and Windows) compare names. Letters of every
// script fold, not only A to Z.
char32_t UpperCase(char32_t c);

// The text with every character upper-cased; bytes that are not UTF-8 stay.
std::string FoldCase(std::string_view text);

// A hash that texts equal apart from letter case share, without folding a copy.
std::size_t HashIgnoringCase(std::string_view text);

}  // namespace velbrook
