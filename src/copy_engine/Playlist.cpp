#include "copy_engine/Playlist.h"

#include <algorithm>

namespace velbrook {

namespace {

void AddEntry(std::string& text, std::string entry) {
    std::replace(entry.begin(), entry.end(), '\\', '/');
    text.append(entry).append("\n");
}

}  // namespace

std::string PlaylistText(std::vector<std::string> kept, const std::vector<std::string>& written) {
    std::sort(kept.begin(), kept.end());
    std::string text = "#EXTM3U\n";
    for (auto& entry : kept) AddEntry(text, std::move(entry));
    for (const auto& entry : written) AddEntry(text, entry);
    return text;
}

}  // namespace velbrook
