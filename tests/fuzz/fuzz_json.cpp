// The JSON writer: any text becomes one valid JSON string of UTF-8, marked
// lossy exactly when the text was not UTF-8.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "command_line/JsonText.h"
#include "common/LetterCase.h"

namespace {

// NextChar returns a value from kRawByteBase up for a byte that is not part of valid UTF-8, so one
// such value settles the answer.
bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        if (velbrook::NextChar(text, i) >= velbrook::kRawByteBase) return false;
    }
    return true;
}

bool IsJsonString(const std::string& json) {
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        if (c < 0x20 || c == '"') return false;
        if (c != '\\') continue;
        // Steps onto the character after the backslash, which must lie before the closing quote.
        // In the three characters "\" it lands on that quote, so the string is refused as
        // unclosed.
        if (++i + 1 >= json.size()) return false;
        const char escape = json[i];
        if (escape == 'u') {
            if (i + 4 >= json.size()) return false;
            for (int k = 1; k <= 4; ++k) {
                if (!std::isxdigit(static_cast<unsigned char>(json[i + k]))) return false;
            }
            // Leaves i on the last digit; the loop's own step moves past it.
            i += 4;
        } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos) {
            return false;
        }
    }
    return IsUtf8(json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velbrook::fuzz::Expect;
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool lossy = false;
    const std::string json = velbrook::JsonString(text, lossy);
    Expect(IsJsonString(json), "one valid JSON string");
    // Checked both ways: a missed loss fails, and so does a flag raised for valid text.
    Expect(lossy == !IsUtf8(text), "lossy exactly when the text is not UTF-8");
    return 0;
}
