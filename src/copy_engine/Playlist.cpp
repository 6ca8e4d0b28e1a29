#include "copy_engine/Playlist.h"

#include <algorithm>

#include "common/LetterCase.h"

namespace velbrook {

namespace {

// UTF-8 throughout, with no control character that would break or bend the line.
bool StandsAsOneLine(std::string_view entry) {
    for (std::size_t i = 0; i < entry.size();) {
        const char32_t c = NextChar(entry, i);
        if (c >= kRawByteBase || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

void AddEntry(std::string& text, std::string entry, std::vector<std::string>& leftOut) {
    if (!StandsAsOneLine(entry)) {
        leftOut.push_back(std::move(entry));
        return;
    }
    std::replace(entry.begin(), entry.end(), '\\', '/');
    if (entry.starts_with('#')) text.append("./");
    text.append(entry).append("\n");
}

}  // namespace

std::string PlaylistText(std::vector<std::string> kept, const std::vector<std::string>& written,
                         std::vector<std::string>& leftOut) {
    std::sort(kept.begin(), kept.end());
    std::string text = "#EXTM3U\n";
    for (auto& entry : kept) AddEntry(text, std::move(entry), leftOut);
    for (const auto& entry : written) AddEntry(text, entry, leftOut);
    return text;
}

}  // namespace velbrook
