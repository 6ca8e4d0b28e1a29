#include "copy_engine/CardName.h"

#include <vector>

#include "common/AsciiFold.h"
#include "common/LetterCase.h"
#include "common/Transliteration.h"

namespace velbrook {

namespace {

constexpr std::size_t kLongestName = 255;  // UTF-16 units, as FAT's long names and exFAT count

bool RefusedOnCard(char32_t c) {
    if (c >= kRawByteBase || c < 0x20 || c == 0x7F) return true;
    return c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\' || c == '|';
}

std::size_t Utf16Units(char32_t c) { return c >= 0x10000 && c < kRawByteBase ? 2 : 1; }

std::vector<char32_t> Characters(std::string_view name, CardNaming naming) {
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = NextChar(name, i);
        if (naming.asciiOnly && c >= 0x80) {
            // Cyrillic and Greek titles keep their words in Latin letters rather than turn into "____".
            const std::string_view latin = LatinLettersFor(c);
            if (!latin.empty()) {
                characters.insert(characters.end(), latin.begin(), latin.end());
                continue;
            }
            const char letter = AsciiLetterFor(c);
            c = letter ? static_cast<char32_t>(letter) : U'_';
        }
        // Plain ASCII has no control characters for a name either.
        if (naming.asciiOnly && (c < 0x20 || c == 0x7F)) c = U'_';
        if (naming.safeNames && RefusedOnCard(c)) c = U'_';
        characters.push_back(c);
    }
    return characters;
}

// An ending of at most this many characters is kept when a name is cut.
constexpr std::size_t kLongestEnding = 16;

// Trailing dots and spaces, which FAT and exFAT drop or refuse, become "_".
void MarkTrailingDotsAndSpaces(std::vector<char32_t>& characters) {
    for (auto it = characters.rbegin(); it != characters.rend() && (*it == U'.' || *it == U' '); ++it) *it = U'_';
}

// Cuts characters off the end of the stem until the name fits, the ending
// kept; a name whose ending is itself too long to keep is cut at its end.
void Shorten(std::vector<char32_t>& characters) {
    std::size_t units = 0;
    for (const char32_t c : characters) units += Utf16Units(c);
    std::size_t dot = characters.size();
    for (std::size_t i = characters.size(); i-- > 0;) {
        if (characters[i] == U'.') {
            dot = i;
            break;
        }
    }
    if (characters.size() - dot > kLongestEnding) dot = characters.size();
    while (units > kLongestName && dot > 1) {
        units -= Utf16Units(characters[dot - 1]);
        characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(dot - 1));
        --dot;
    }
}

bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

char32_t Upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }

// Windows opens a device, not a file, for these names whatever their ending:
// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any letter case, and
// COM and LPT with a superscript one, two or three.
bool IsDeviceName(const std::vector<char32_t>& stem) {
    std::u32string upper;
    for (const char32_t c : stem) upper += Upper(c);
    if (upper == U"CON" || upper == U"PRN" || upper == U"AUX" || upper == U"NUL") return true;
    if (upper.size() != 4 || !(upper.starts_with(U"COM") || upper.starts_with(U"LPT"))) return false;
    const char32_t number = upper[3];
    return (number >= U'1' && number <= U'9') || number == U'\u00B9' || number == U'\u00B2' || number == U'\u00B3';
}

// "CON.mp3" becomes "CON_.mp3": the part before the first dot, trailing spaces aside, is a device.
void AvoidDeviceName(std::vector<char32_t>& characters) {
    std::size_t dot = 0;
    while (dot < characters.size() && characters[dot] != U'.') ++dot;
    std::size_t end = dot;
    while (end > 0 && characters[end - 1] == U' ') --end;
    const std::vector<char32_t> stem(characters.begin(), characters.begin() + static_cast<std::ptrdiff_t>(end));
    if (stem.size() < 3 || !IsAsciiLetter(stem[0]) || !IsDeviceName(stem)) return;
    characters.insert(characters.begin() + static_cast<std::ptrdiff_t>(end), U'_');
}

}  // namespace

std::string CardName(std::string_view name, CardNaming naming) {
    if (!naming.safeNames && !naming.asciiOnly) return std::string(name);
    std::vector<char32_t> characters = Characters(name, naming);
    if (naming.safeNames) {
        MarkTrailingDotsAndSpaces(characters);
        AvoidDeviceName(characters);
        Shorten(characters);
        // The cut may have left a space or a dot at the end of the stem.
        MarkTrailingDotsAndSpaces(characters);
    }
    std::string out;
    for (const char32_t c : characters) AppendUtf8(out, c);
    return out;
}

}  // namespace velbrook
