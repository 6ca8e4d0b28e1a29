#pragma once

#include <string>
#include <string_view>

namespace velbrook {

// Whole-text wildcard match with letter case ignored:
//   *       any run of characters, backslashes included
//   ?       any one character
//   #       any one digit
//   [list]  one character of the list ("A-Z" ranges allowed), [!list] one not in it
// A "[" that is never closed stands for itself, so a folder name such as
// "Live [2003" still matches literally instead of breaking the run.
bool WildcardMatch(std::string_view text, std::string_view pattern);

// The text as a pattern that matches exactly that text: "*", "?", "#" and
// "[" are put in brackets of their own ("Top #1" becomes "Top [#]1").
std::string EscapeWildcards(std::string_view text);

}  // namespace velbrook
