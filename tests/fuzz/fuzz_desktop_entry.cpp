// A shortcut's desktop entry: the Exec line, read back as a desktop reads
// it, starts the very program it was made for.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "common/LetterCase.h"
#include "platform/linux/DesktopEntryShortcut.h"

namespace {

// Tells which targets the check covers: raw bytes that are not UTF-8 and control characters are
// turned away, so a line break can't end the Exec line early.
bool FitsAnExecLine(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = velbrook::NextChar(text, i);
        if (c >= velbrook::kRawByteBase || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// A value's escapes, then the Exec quoting and its doubled "%".
std::string ExecArgumentOf(const std::string& entry) {
    // The 6 is the length of "\nExec=", so start is the value's first character. The leading
    // newline keeps a key such as TryExec from matching.
    const auto start = entry.find("\nExec=") + 6;
    const std::string value = entry.substr(start, entry.find('\n', start) - start);
    std::string unescaped;
    // First of two passes, and the order matters. For a target /a$b the value holds \\$, which
    // this pass turns into \$, and the next pass turns that into $.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            unescaped += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            unescaped += value[i];
        }
    }
    // The size is tested first because a lone quote would be both front and back.
    velbrook::fuzz::Expect(unescaped.size() >= 2 && unescaped.front() == '"' && unescaped.back() == '"',
                           "one quoted argument");
    std::string argument;
    for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
        // The i + 2 bound keeps the closing quote from being taken as the escaped character.
        if (unescaped[i] == '\\' && i + 2 < unescaped.size()) {
            argument += unescaped[++i];
        } else if (unescaped[i] == '%' && i + 2 < unescaped.size() && unescaped[i + 1] == '%') {
            argument += unescaped[++i];
        } else {
            // A bare quote would end the argument early, and a single % would start a field code.
            velbrook::fuzz::Expect(unescaped[i] != '"' && unescaped[i] != '%', "reserved characters escaped");
            argument += unescaped[i];
        }
    }
    return argument;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The leading slash makes every input an absolute path, even an empty one.
    const std::string target = "/" + std::string(reinterpret_cast<const char*>(data), size);
    if (!FitsAnExecLine(target)) return 0;  // refused before an entry is written
    const std::string entry = velbrook::DesktopEntryShortcut::EntryText("Velbrook", target);
    velbrook::fuzz::Expect(ExecArgumentOf(entry) == target, "the Exec line starts the program it names");
    return 0;
}
