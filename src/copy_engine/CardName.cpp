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

// The first character a player's names cannot hold; 0 for none.
char32_t FirstRefused(CardNaming naming) {
    if (naming.asciiOnly || naming.characters >= NameCharacters::Ascii) return 0x80;
    return naming.characters == NameCharacters::Latin1 ? 0x100 : 0;
}

std::vector<char32_t> Characters(std::string_view name, CardNaming naming) {
    const char32_t refused = FirstRefused(naming);
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = NextChar(name, i);
        if (refused != 0 && c >= refused) {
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
        if (refused != 0 && (c < 0x20 || c == 0x7F)) c = U'_';
        if (naming.safeNames && RefusedOnCard(c)) c = U'_';
        characters.push_back(c);
    }
    return characters;
}

// An ending of at most this many characters is kept when a name is cut.
constexpr std::size_t kLongestEnding = 16;

// The ending's dot: the last one, unless the ending would be too long to be one.
std::size_t EndingDot(const std::vector<char32_t>& characters) {
    for (std::size_t i = characters.size(); i-- > 0;) {
        if (characters[i] == U'.') return characters.size() - i > kLongestEnding ? characters.size() : i;
    }
    return characters.size();
}

// Trailing dots and spaces, which FAT and exFAT drop or refuse, become "_".
void MarkTrailingDotsAndSpaces(std::vector<char32_t>& characters) {
    for (auto it = characters.rbegin(); it != characters.rend() && (*it == U'.' || *it == U' '); ++it) *it = U'_';
}

// Cuts characters off the end of the stem until the name is at most `longest`
// by `size`, the ending kept; a name whose ending is itself too long to keep
// is cut at its end.
template <typename Size>
void Shorten(std::vector<char32_t>& characters, std::size_t longest, Size size) {
    std::size_t total = 0;
    for (const char32_t c : characters) total += size(c);
    std::size_t dot = EndingDot(characters);
    while (total > longest && dot > 1) {
        total -= size(characters[dot - 1]);
        characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(dot - 1));
        --dot;
    }
}

std::size_t Utf8Bytes(char32_t c) {
    if (c >= kRawByteBase || c < 0x80) return 1;
    return c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Three letters or digits from the whole name: names cut to one stem stay apart.
std::u32string MarkOf(std::string_view name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::u32string mark;
    for (int i = 0; i < 3; ++i, hash /= 36) mark += static_cast<char32_t>(kDigits[hash % 36]);
    return mark;
}

// Cuts the stem to fit `longest` bytes with a mark of the whole name before the
// ending ("Long s~K3F.mp3"), so that two long names that begin alike stay apart.
void CutToBytes(std::vector<char32_t>& characters, std::size_t longest, std::string_view name, char32_t before) {
    std::size_t total = 0;
    for (const char32_t c : characters) total += Utf8Bytes(c);
    if (total <= longest) return;
    const std::size_t dot = EndingDot(characters);
    std::size_t ending = 0;
    for (std::size_t i = dot; i < characters.size(); ++i) ending += Utf8Bytes(characters[i]);
    const std::u32string mark = before + MarkOf(name);
    // No room for a mark and a letter of the stem: only cut.
    if (longest < ending + mark.size() + 1) return Shorten(characters, longest, Utf8Bytes);
    std::size_t kept = 0;
    for (std::size_t used = 0; kept < dot && used + Utf8Bytes(characters[kept]) <= longest - ending - mark.size();) {
        used += Utf8Bytes(characters[kept++]);
    }
    std::vector<char32_t> cut(characters.begin(), characters.begin() + static_cast<std::ptrdiff_t>(kept));
    cut.insert(cut.end(), mark.begin(), mark.end());
    cut.insert(cut.end(), characters.begin() + static_cast<std::ptrdiff_t>(dot), characters.end());
    characters = std::move(cut);
}

bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

char32_t Upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }

// A-Z, 0-9 and "_", and the ending's dot.
void KeepPlain(std::vector<char32_t>& characters) {
    const std::size_t dot = EndingDot(characters);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        char32_t& c = characters[i];
        c = Upper(c);
        const bool plain = (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
        if (!plain && i != dot) c = U'_';
    }
}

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
    const bool playerRules = naming.characters != NameCharacters::Any || naming.maxBytes > 0;
    if (!naming.safeNames && !naming.asciiOnly && !playerRules) return std::string(name);
    std::vector<char32_t> characters = Characters(name, naming);
    if (naming.characters == NameCharacters::Plain) KeepPlain(characters);
    if (naming.safeNames) {
        MarkTrailingDotsAndSpaces(characters);
        AvoidDeviceName(characters);
        Shorten(characters, kLongestName, Utf16Units);
    }
    // A plain name has no "~".
    const char32_t before = naming.characters == NameCharacters::Plain ? U'_' : U'~';
    if (naming.maxBytes > 0) CutToBytes(characters, naming.maxBytes, name, before);
    // The cut may have left a space or a dot at the end of the stem.
    if (naming.safeNames) MarkTrailingDotsAndSpaces(characters);
    std::string out;
    for (const char32_t c : characters) AppendUtf8(out, c);
    return out;
}

}  // namespace velbrook
