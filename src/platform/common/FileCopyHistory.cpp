#include "platform/common/FileCopyHistory.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace velbrook {

namespace fs = std::filesystem;

namespace {

// FNV-1a over the key: a file name that needs no escaping.
std::string HashName(const std::string& key) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : key) hash = (hash ^ c) * 0x100000001b3ull;
    char text[24];
    std::snprintf(text, sizeof text, "%016llx.txt", static_cast<unsigned long long>(hash));
    return text;
}

fs::path PathOf(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

}  // namespace

std::string FileCopyHistory::FileFor(const std::string& key) const { return folder_ + "/" + HashName(key); }

std::string FileCopyHistory::PlacedFolder() const { return PathOf(folder_).parent_path().string() + "/placed"; }

std::string FileCopyHistory::PlacedFileFor(const std::string& key) const {
    return PlacedFolder() + "/" + HashName(key);
}

namespace {

// The lines after the key of the key's file; none when there is no such file.
std::vector<std::string> LinesOf(const fs::path& file, const std::string& key) {
    std::vector<std::string> lines;
    // Only a plain file is read: opening a FIFO put in its place would wait for a writer forever.
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // A file of another key under the same hash is no history of this one.
    if (!std::getline(in, line) || line != key) return lines;
    while (std::getline(in, line)) {
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// The key's file written whole under another name, then renamed; a line with a line break in it is left out.
template <typename Lines>
void WriteWhole(const fs::path& folder, const fs::path& target, const std::string& key, const Lines& lines) {
    fs::create_directories(folder);
    fs::path temporary = target;
    temporary += ".new";
    // Made anew, so that nothing else that carries the name (a FIFO) is written to.
    std::error_code error;
    fs::remove(temporary, error);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << key << '\n';
        for (const auto& line : lines) {
            if (line.find('\n') == std::string::npos) out << line << '\n';
        }
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            throw std::runtime_error("The copy history could not be written to " + temporary.string() +
                                     " (is the computer's disk full?)");
        }
    }
    fs::rename(temporary, target);
}

}  // namespace

std::unordered_set<std::string> FileCopyHistory::Copied(const std::string& key) {
    auto lines = LinesOf(PathOf(FileFor(key)), key);
    return {std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end())};
}

void FileCopyHistory::Keep(const std::string& key, const std::unordered_set<std::string>& copied) {
    WriteWhole(PathOf(folder_), PathOf(FileFor(key)), key, copied);
}

std::vector<PlacedSong> FileCopyHistory::Placed(const std::string& key) {
    std::vector<PlacedSong> placed;
    for (const auto& line : LinesOf(PathOf(PlacedFileFor(key)), key)) {
        const std::size_t tab = line.find('\t');
        PlacedSong song;
        if (tab == std::string::npos ||
            std::from_chars(line.data(), line.data() + tab, song.fill).ptr != line.data() + tab) {
            continue;
        }
        song.place = line.substr(tab + 1);
        placed.push_back(std::move(song));
    }
    return placed;
}

void FileCopyHistory::KeepPlaced(const std::string& key, const std::vector<PlacedSong>& placed) {
    std::vector<std::string> lines;
    for (const auto& song : placed) lines.push_back(std::to_string(song.fill) + "\t" + song.place);
    WriteWhole(PathOf(PlacedFolder()), PathOf(PlacedFileFor(key)), key, lines);
}

void FileCopyHistory::Forget(const std::string& key) {
    std::error_code error;
    fs::remove(PathOf(FileFor(key)), error);
    fs::remove(PathOf(PlacedFileFor(key)), error);
}

}  // namespace velbrook
