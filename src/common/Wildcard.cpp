/*
 * Turns a pattern into tokens once, then walks them along the decoded text, going back to the
 * latest star when a token does not fit. Pattern and text are decoded the same way, and each token
 * other than a star takes one whole character. Letter case is dropped only when a character is
 * tested, so ranges keep the bounds as written. Matching changes nothing in the pattern, so one
 * pattern can serve many texts.
 */
#include "common/Wildcard.h"

#include <cstdint>
#include <vector>

#include "common/LetterCase.h"

namespace velbrook {

namespace {

bool IsAsciiUpper(CodePoint c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::vector<CodePoint> DecodeForMatch(std::string_view text) {
    std::vector<CodePoint> out;
    // Each character takes at least one byte, so the byte count is room enough.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(NextChar(text, i));
    return out;
}

bool WildcardPattern::Token::Accepts(CodePoint c) const {
    switch (kind) {
        case Kind::Any: return true;
        case Kind::Digit: return c >= '0' && c <= '9';
        case Kind::Literal: return UpperCase(c) == UpperCase(literal);
        case Kind::Class: {
            bool inside = false;
            const CodePoint upper = UpperCase(c);
            // The same letter in the other case: "[Z-a]" takes "A" as it takes "a".
            const CodePoint lower = IsAsciiUpper(upper) ? upper + 32 : c;
            for (const auto& r : ranges) {
                // "[a-z]" takes "Q" as "[A-Z]" takes "q"; a listed letter takes either case.
                const auto in = [&](CodePoint x) { return x >= r.low && x <= r.high; };
                // The last test folds the bounds too, which serves letters beyond ASCII: "[а-я]"
                // takes "Ж" because it lies between "А" and "Я".
                if (in(c) || in(upper) || in(lower) || (upper >= UpperCase(r.low) && upper <= UpperCase(r.high))) {
                    inside = true;
                }
            }
            // Negation is applied after all ranges were tried, so "[!a-z]" refuses "Q" as well,
            // and "[!]" takes any character.
            return inside != negate;
        }
        // Matches deals with a star before it asks Accepts, as a star has no single character to
        // judge.
        case Kind::Star: return false;
    }
    return false;
}

namespace {

using Token = WildcardPattern::Token;

// Reads a bracketed list starting after "["; returns false when it is never closed.
bool ReadClass(const std::vector<CodePoint>& p, std::size_t& i, Token& token) {
    std::size_t j = i;
    token.kind = Token::Kind::Class;
    if (j < p.size() && p[j] == '!') {
        token.negate = true;
        ++j;
    }
    while (j < p.size() && p[j] != ']') {
        // A dash makes a range only between two characters: "[a-]" lists "a" and "-".
        if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
            token.ranges.push_back({p[j], p[j + 2]});
            j += 3;
        } else {
            token.ranges.push_back({p[j], p[j]});
            ++j;
        }
    }
    // The caller's index is left alone here, so reading would go on right after the "[".
    if (j >= p.size()) return false;
    i = j + 1;
    return true;
}

std::vector<Token> Tokenize(std::string_view pattern) {
    const auto p = DecodeForMatch(pattern);
    std::vector<Token> tokens;
    // A "[" after the last "]" is never closed: it is known so without a search,
    // which keeps a pattern of many such brackets linear.
    std::size_t lastClose = 0;
    bool anyClose = false;
    for (std::size_t k = 0; k < p.size(); ++k) {
        if (p[k] == ']') {
            lastClose = k;
            anyClose = true;
        }
    }
    std::size_t i = 0;
    while (i < p.size()) {
        const CodePoint c = p[i++];
        Token token{Token::Kind::Literal, c, false, {}};
        if (c == '*') {
            // A run of stars matches the same texts as one star, so only the first is kept.
            if (!tokens.empty() && tokens.back().kind == Token::Kind::Star) continue;
            token.kind = Token::Kind::Star;
        } else if (c == '?') {
            token.kind = Token::Kind::Any;
        } else if (c == '#') {
            token.kind = Token::Kind::Digit;
        } else if (c == '[' && anyClose && i <= lastClose) {
            // The index already stands past the "[", so a "]" at or after it closes the list.
            // Without one the token stays the literal "[" it was made as.
            Token cls{};
            if (ReadClass(p, i, cls)) {
                // "[]" matches no character at all: it adds nothing to the pattern.
                if (cls.ranges.empty() && !cls.negate) continue;
                token = cls;
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace

std::string EscapeWildcards(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // A "]" needs no brackets, because outside a list it is an ordinary character.
        if (c == '*' || c == '?' || c == '#' || c == '[') {
            escaped.append({'[', c, ']'});
        } else {
            escaped += c;
        }
    }
    return escaped;
}

WildcardPattern::WildcardPattern(std::string_view pattern) : tokens_(Tokenize(pattern)) {}

bool WildcardPattern::Matches(std::string_view text) const { return Matches(DecodeForMatch(text)); }

bool WildcardPattern::Matches(const std::vector<CodePoint>& t) const {
    const auto& tokens = tokens_;
    std::size_t ti = 0, pi = 0;
    std::size_t starToken = SIZE_MAX, starText = 0;
    while (ti < t.size()) {
        if (pi < tokens.size() && tokens[pi].kind == Token::Kind::Star) {
            starToken = pi++;
            starText = ti;
        } else if (pi < tokens.size() && tokens[pi].Accepts(t[ti])) {
            ++pi;
            ++ti;
        } else if (starToken != SIZE_MAX) {
            // Gives the latest star one more character and tries again: "*ab" on "aab" fails at
            // the second "a", then matches from there. Earlier stars need no retry, since the
            // latest can take any characters they would.
            pi = starToken + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < tokens.size() && tokens[pi].kind == Token::Kind::Star) ++pi;
    // The text is used up, so a token left over that is not a star has no character to take.
    return pi == tokens.size();
}

bool WildcardMatch(std::string_view text, std::string_view pattern) { return WildcardPattern(pattern).Matches(text); }

}  // namespace velbrook
