#pragma once

#include <string_view>

namespace velbrook {

// The Latin letters a Cyrillic or Greek letter is written as ("Ж" is "Zh",
// "θ" is "th"), or empty when the character is neither.
std::string_view LatinLettersFor(char32_t c);

}  // namespace velbrook
