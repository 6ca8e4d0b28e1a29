/*
 * Keeps the list of pinned playlists in one setting, a path on each line, and loads the files it
 * names. StorePins and StoredPins must agree on that line format, while ReadPinnedPlaylists takes
 * the paths and hands each file's content to the parser.
 */
#include "settings/PinnedPlaylists.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velbrook {

namespace {

// Larger than any playlist a player reads: a file of this size is no playlist.
constexpr std::uintmax_t kLargestPlaylist = 16 << 20;

}  // namespace

std::vector<std::string> StoredPins(Settings& settings) {
    std::vector<std::string> files;
    std::istringstream lines(settings.ReadSetting(kPinnedSetting, ""));
    for (std::string line; std::getline(lines, line);) {
        // Blank lines are dropped, so an empty setting gives an empty list.
        if (!line.empty()) files.push_back(line);
    }
    return files;
}

void StorePins(Settings& settings, const std::vector<std::string>& files) {
    std::string text;
    for (const auto& file : files) text += file + "\n";
    settings.WriteSetting(kPinnedSetting, text);
}

std::vector<PinnedPlaylist> ReadPinnedPlaylists(const std::vector<std::string>& files, const PathMap& paths) {
    std::vector<PinnedPlaylist> playlists;
    for (const auto& file : files) {
        // A colon in second place marks a drive-letter path, which is mapped to the host, or kept
        // as it is when no mapping is found.
        const std::string host = file.size() >= 2 && file[1] == ':' ? paths.ToHost(file).value_or(file) : file;
        std::error_code error;
        const auto bytes = std::filesystem::file_size(host, error);
        std::ifstream in(host, std::ios::binary);
        // The error has to be tested before the size, because a failed file_size returns the
        // largest number there is and would be reported as too large.
        if (error || !in) throw PinnedPlaylistUnreadable("The pinned playlist cannot be read: " + file);
        if (bytes > kLargestPlaylist) {
            throw PinnedPlaylistUnreadable("The pinned playlist is too large to be a playlist: " + file);
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) throw PinnedPlaylistUnreadable("The pinned playlist cannot be read: " + file);
        playlists.push_back(ParsePinnedPlaylist(host, text.str(), paths));
    }
    return playlists;
}

}  // namespace velbrook
