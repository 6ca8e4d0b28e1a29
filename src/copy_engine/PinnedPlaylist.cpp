/*
 * Turns a playlist's text into path texts, in the playlist's order. ParsePinnedPlaylist first
 * brings the text to UTF-8, then picks the PLS or the M3U reader by the file's extension alone.
 * Both readers work on the trimmed lines from Lines, and Placed turns each entry into a path text.
 * An entry that gets none keeps its original spelling and goes to the unplaced list, so nothing a
 * reader returns is lost.
 */
#include "copy_engine/PinnedPlaylist.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>

#include "common/LetterCase.h"

namespace velbrook {

namespace {

namespace fs = std::filesystem;

bool ValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (NextChar(text, i) >= kRawByteBase) return false;
    }
    return true;
}

// Each Latin-1 byte is its own code point, so 0xE9 becomes "é" in two bytes. The cast keeps bytes
// from 0x80 up from turning negative where char is signed.
std::string FromLatin1(std::string_view text) {
    std::string utf8;
    for (const char c : text) AppendUtf8(utf8, static_cast<unsigned char>(c));
    return utf8;
}

// The lines are views into `text`, which must outlive them. Blank lines stay in as empty views,
// and CRLF endings lose their "\r".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// "%20" and the like, as a file:// URL writes them.
std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int value = 0;
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr == text.data() + i + 3) {
            decoded += static_cast<char>(value);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

bool WindowsStyle(std::string_view entry) {
    return entry.size() >= 3 && std::isalpha(static_cast<unsigned char>(entry[0])) && entry[1] == ':' &&
           (entry[2] == '\\' || entry[2] == '/');
}

// The entry's path text; empty when no drive holds it.
std::string Placed(std::string entry, const fs::path& folder, const PathMap& paths) {
    // Comes before the host path steps, which would take "e:/Music/a.mp3" for a relative path. It
    // leaves here as "E:\Music\a.mp3", without a look at the playlist's folder or the drives.
    if (WindowsStyle(entry)) {
        std::replace(entry.begin(), entry.end(), '/', '\\');
        entry[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
        return entry;
    }
    if (entry.starts_with("file://")) entry = PercentDecoded(std::string_view(entry).substr(7));
    // Playlists made on Windows write their folders with backslashes.
    std::replace(entry.begin(), entry.end(), '\\', '/');
    fs::path path(entry);
    if (!path.is_absolute()) path = folder / path;
    // Normalizing works on the text alone: "../a.mp3" in a playlist of /m/lists becomes
    // "/m/a.mp3".
    return paths.ToText(path.lexically_normal().string()).value_or("");
}

std::vector<std::string> M3uEntries(std::string_view text) {
    std::vector<std::string> entries;
    for (const std::string_view line : Lines(text)) {
        if (!line.empty() && !line.starts_with('#')) entries.emplace_back(line);
    }
    return entries;
}

std::vector<std::string> PlsEntries(std::string_view text) {
    // Ordered by number, not by place in the file, so File10 follows File2; a number given twice
    // keeps its later entry.
    std::map<int, std::string> byNumber;
    for (const std::string_view line : Lines(text)) {
        if (FoldCase(line.substr(0, 4)) != "FILE") continue;
        const std::size_t equals = line.find('=');
        int number = 0;
        if (equals == std::string_view::npos ||
            std::from_chars(line.data() + 4, line.data() + equals, number).ptr != line.data() + equals) {
            continue;
        }
        byNumber[number] = std::string(line.substr(equals + 1));
    }
    std::vector<std::string> entries;
    for (auto& [number, entry] : byNumber) entries.push_back(std::move(entry));
    return entries;
}

}  // namespace

PinnedPlaylist ParsePinnedPlaylist(const std::string& hostPath, std::string_view text, const PathMap& paths) {
    const fs::path file(hostPath);
    // The byte order mark must go before the lines are read, or a first line "#EXTM3U" would not
    // start with "#" and would count as a song.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string utf8 = ValidUtf8(text) ? std::string(text) : FromLatin1(text);
    const bool pls = FoldCase(file.extension().string()) == ".PLS";
    PinnedPlaylist playlist{file.stem().string(), {}, {}};
    for (auto& entry : pls ? PlsEntries(utf8) : M3uEntries(utf8)) {
        // Placed works on a copy, so `entry` is still whole for the unplaced list.
        std::string placed = Placed(entry, file.parent_path(), paths);
        if (placed.empty()) {
            playlist.unplaced.push_back(std::move(entry));
        } else {
            playlist.songs.push_back(std::move(placed));
        }
    }
    return playlist;
}

}  // namespace velbrook
