#pragma once

namespace velbrook {

// The ASCII letter a Latin letter with diacritics is written as ('é' is 'e'),
// or 0 when the character is no such letter.
char AsciiLetterFor(char32_t c);

}  // namespace velbrook
