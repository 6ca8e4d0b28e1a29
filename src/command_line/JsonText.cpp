/*
 * Turns a text into a quoted JSON string, one character at a time, escaping what JSON does not
 * allow bare; lossy is set for undecodable bytes but not cleared.
 */
#include "command_line/JsonText.h"

#include <cstdio>

#include "common/LetterCase.h"

namespace velbrook {

std::string JsonString(std::string_view text, bool& lossy) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextChar(text, i);
        char escape[12];
        if (c >= kRawByteBase) {
            // The backslash is itself escaped: byte E9 is written \\xE9, which a JSON reader turns
            // into \xE9.
            std::snprintf(escape, sizeof escape, "\\\\x%02X", static_cast<unsigned>(c - kRawByteBase));
            out += escape;
            lossy = true;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out + "\"";
}

}  // namespace velbrook
