#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velbrook {

// Whole-text wildcard match with letter case ignored:
//   *       any run of characters, backslashes included
//   ?       any one character
//   #       any one digit
//   [list]  one character of the list ("A-Z" ranges allowed), [!list] one not in it
// A "[" that is never closed stands for itself, so a folder name such as
// "Live [2003" still matches literally instead of breaking the run.
bool WildcardMatch(std::string_view text, std::string_view pattern);

using CodePoint = char32_t;

// A text as the characters the matcher compares; raw bytes as in LetterCase.h.
std::vector<CodePoint> DecodeForMatch(std::string_view text);

// A pattern read once, for matching many texts.
class WildcardPattern {
public:
    explicit WildcardPattern(std::string_view pattern);
    bool Matches(std::string_view text) const;
    // The same for a text already decoded, so that one path meets many patterns decoded once.
    bool Matches(const std::vector<CodePoint>& text) const;

    struct Range {
        CodePoint low;
        CodePoint high;
    };
    struct Token {
        enum class Kind { Star, Any, Digit, Class, Literal } kind;
        CodePoint literal = 0;
        bool negate = false;
        std::vector<Range> ranges;
        bool Accepts(CodePoint c) const;
    };

private:
    std::vector<Token> tokens_;
};

// The text as a pattern that matches exactly that text: "*", "?", "#" and
// "[" are put in brackets of their own ("Top #1" becomes "Top [#]1").
std::string EscapeWildcards(std::string_view text);

}  // namespace velbrook
