#include "common/Wildcard.h"

#include <cstdint>
#include <vector>

namespace velbrook {

namespace {

using CodePoint = std::uint32_t;

// Decodes UTF-8 so that "?" takes one character; a byte that is not valid
// UTF-8 is kept as a character of its own (tagged above the Unicode range).
std::vector<CodePoint> Decode(std::string_view text) {
    std::vector<CodePoint> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2
                                 : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
        CodePoint cp = lead & (0x3Fu >> extra);
        bool valid = extra > 0 && i + extra < text.size();
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if (valid) {
            out.push_back(cp);
            i += extra + 1;
        } else {
            out.push_back(lead < 0x80 ? lead : 0x110000u + lead);
            ++i;
        }
    }
    return out;
}

CodePoint Fold(CodePoint c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
CodePoint Upper(CodePoint c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

struct Range {
    CodePoint low;
    CodePoint high;
};

struct Token {
    enum class Kind { Star, Any, Digit, Class, Literal } kind;
    CodePoint literal = 0;
    bool negate = false;
    std::vector<Range> ranges;

    bool Accepts(CodePoint c) const {
        switch (kind) {
            case Kind::Any: return true;
            case Kind::Digit: return c >= '0' && c <= '9';
            case Kind::Literal: return Fold(c) == Fold(literal);
            case Kind::Class: {
                bool inside = false;
                for (const auto& r : ranges) {
                    for (const CodePoint form : {c, Fold(c), Upper(c)}) {
                        if (form >= r.low && form <= r.high) inside = true;
                    }
                }
                return inside != negate;
            }
            case Kind::Star: return false;
        }
        return false;
    }
};

// Reads a bracketed list starting after "["; returns false when it is never closed.
bool ReadClass(const std::vector<CodePoint>& p, std::size_t& i, Token& token) {
    std::size_t j = i;
    token.kind = Token::Kind::Class;
    if (j < p.size() && p[j] == '!') {
        token.negate = true;
        ++j;
    }
    while (j < p.size() && p[j] != ']') {
        if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
            token.ranges.push_back({p[j], p[j + 2]});
            j += 3;
        } else {
            token.ranges.push_back({p[j], p[j]});
            ++j;
        }
    }
    if (j >= p.size()) return false;
    i = j + 1;
    return true;
}

std::vector<Token> Tokenize(std::string_view pattern) {
    const auto p = Decode(pattern);
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < p.size()) {
        const CodePoint c = p[i++];
        Token token{Token::Kind::Literal, c, false, {}};
        if (c == '*') {
            if (!tokens.empty() && tokens.back().kind == Token::Kind::Star) continue;
            token.kind = Token::Kind::Star;
        } else if (c == '?') {
            token.kind = Token::Kind::Any;
        } else if (c == '#') {
            token.kind = Token::Kind::Digit;
        } else if (c == '[') {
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
        if (c == '*' || c == '?' || c == '#' || c == '[') {
            escaped.append({'[', c, ']'});
        } else {
            escaped += c;
        }
    }
    return escaped;
}

bool WildcardMatch(std::string_view text, std::string_view pattern) {
    const auto t = Decode(text);
    const auto tokens = Tokenize(pattern);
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
            pi = starToken + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < tokens.size() && tokens[pi].kind == Token::Kind::Star) ++pi;
    return pi == tokens.size();
}

}  // namespace velbrook
