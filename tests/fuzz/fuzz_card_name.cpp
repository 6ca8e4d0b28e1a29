// Card-safe and ASCII-only names: whatever the song's name, the name on the
// card is one the card takes, and making it again changes nothing.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "common/LetterCase.h"
#include "copy_engine/CardName.h"

namespace {

using velbrook::CardName;
using velbrook::CardNaming;
using velbrook::fuzz::Expect;

// Trailing spaces are dropped and ASCII letters raised before comparing, so "con  " counts as CON.
// "com7" becomes COM7 and is a device; COM0 and COM10 fail the digit and length tests.
bool IsDevice(std::string stem) {
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (auto& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

// Fails on the first rule the name breaks. NextChar moves i past the character it returns, which
// is why the loop has no step of its own.
void CheckSafe(const std::string& name) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < name.size();) {
        const char32_t c = velbrook::NextChar(name, i);
        Expect(c < velbrook::kRawByteBase && c >= 0x20 && c != 0x7F, "no raw byte or control character");
        Expect(std::u32string_view(U"\"*/:<>?\\|").find(c) == std::u32string_view::npos, "no refused character");
        // A character from 0x10000 up takes a surrogate pair in UTF-16, so 128 of them already
        // make 256 units and break the limit.
        units += c >= 0x10000 ? 2 : 1;
    }
    Expect(units <= 255, "at most 255 UTF-16 units");
    Expect(name.empty() || (name.back() != '.' && name.back() != ' '), "no trailing dot or space");
    // Just the part before the first dot is judged: "nul.tar.gz" is tested as "nul". Without a
    // dot, find gives npos and substr keeps the whole name.
    Expect(!IsDevice(name.substr(0, name.find('.'))), "no Windows device name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    for (const CardNaming naming : {CardNaming{.safeNames = true}, CardNaming{.asciiOnly = true},
                                    CardNaming{.safeNames = true, .asciiOnly = true}}) {
        const std::string onCard = CardName(name, naming);
        Expect(CardName(onCard, naming) == onCard, "making a name again changes nothing");
        if (naming.safeNames) CheckSafe(onCard);
        if (naming.asciiOnly) {
            for (const char c : onCard) {
                const auto byte = static_cast<unsigned char>(c);
                // The cast matters where char is signed: a byte such as 0xC3 would otherwise be
                // negative.
                Expect(byte >= 0x20 && byte < 0x7F, "ASCII letters, digits and signs only");
            }
        }
    }
    return 0;
}
