#include "platform/common/FileCopyHistory.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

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

std::unordered_set<std::string> FileCopyHistory::Copied(const std::string& key) {
    std::unordered_set<std::string> copied;
    const fs::path file = PathOf(FileFor(key));
    // Only a plain file is read: opening a FIFO put in its place would wait for a writer forever.
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return copied;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // A file of another key under the same hash is no history of this one.
    if (!std::getline(in, line) || line != key) return copied;
    while (std::getline(in, line)) {
        if (!line.empty()) copied.insert(line);
    }
    return copied;
}

void FileCopyHistory::Keep(const std::string& key, const std::unordered_set<std::string>& copied) {
    fs::create_directories(PathOf(folder_));
    const fs::path target = PathOf(FileFor(key));
    fs::path temporary = target;
    temporary += ".new";
    // Made anew, so that nothing else that carries the name (a FIFO) is written to.
    std::error_code error;
    fs::remove(temporary, error);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << key << '\n';
        // A path with a line break in it cannot be kept in this file; it is only not remembered.
        for (const auto& path : copied) {
            if (path.find('\n') == std::string::npos) out << path << '\n';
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

void FileCopyHistory::Forget(const std::string& key) {
    std::error_code error;
    fs::remove(PathOf(FileFor(key)), error);
}

}  // namespace velbrook
