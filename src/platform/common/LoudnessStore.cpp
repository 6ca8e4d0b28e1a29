/*
 * Keeps measured loudness in a map backed by an append-only text file, under one mutex. Find and
 * Keep both run Load first, which reads the file into the map a single time; after that Find
 * answers from memory, and Keep updates the map and appends a line. Old lines are not rewritten,
 * so a key kept twice stands twice in the file, and the later line wins at the next load.
 */
#include "platform/common/LoudnessStore.h"

#include <array>
#include <charconv>
#include <fstream>
#include <system_error>

namespace velbrook {

namespace {

// The key on one line: its line breaks and backslashes escaped.
std::string Escaped(const std::string& key) {
    std::string line;
    for (const char c : key) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

// Undoes Escaped: a backslash and the character after it become one character, and a lone
// backslash at the line's end stays as it is.
std::string Unescaped(std::string_view line) {
    std::string key;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            key += line[i];
            continue;
        }
        const char next = line[++i];
        key += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return key;
}

// to_chars writes the shortest text that reads back as the same double, whatever the locale; 32
// characters hold any double.
std::string Number(double value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

// "lufs peak seconds\tkey"; none for a line cut short or garbled.
std::optional<std::pair<std::string, Loudness>> Parsed(std::string_view line) {
    Loudness loudness;
    const char* at = line.data();
    const char* end = line.data() + line.size();
    for (double* field : {&loudness.lufs, &loudness.truePeakDb, &loudness.seconds}) {
        const auto [next, error] = std::from_chars(at, end, *field);
        // Each number needs a separator after it, so a line that ends within its numbers is
        // refused.
        if (error != std::errc{} || next == end || (*next != ' ' && *next != '\t')) return std::nullopt;
        at = next + 1;
    }
    // The third separator must be the tab; any later tab belongs to the key.
    if (at[-1] != '\t') return std::nullopt;
    return std::pair{Unescaped(std::string_view(at, static_cast<std::size_t>(end - at))), loudness};
}

}  // namespace

void LoudnessStore::Load() {
    if (loaded_) return;
    // Set before reading, so a missing file counts as empty and is not tried again. The caller
    // holds mutex_.
    loaded_ = true;
    std::ifstream file(file_, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (auto known = Parsed(line)) known_.insert_or_assign(std::move(known->first), known->second);
    }
}

std::optional<Loudness> LoudnessStore::Find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    Load();
    const auto found = known_.find(key);
    if (found == known_.end()) return std::nullopt;
    return found->second;
}

void LoudnessStore::Keep(const std::string& key, const Loudness& loudness) {
    const std::lock_guard lock(mutex_);
    Load();
    known_.insert_or_assign(key, loudness);
    const std::string line = Number(loudness.lufs) + ' ' + Number(loudness.truePeakDb) + ' ' +
                             Number(loudness.seconds) + '\t' + Escaped(key) + '\n';
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    // One write per line, at the end, so lines of several processes do not mix.
    std::ofstream file;
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(file_, std::ios::binary | std::ios::app);
    file.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace velbrook
