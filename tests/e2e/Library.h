#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velbrook::test {

// A music library on disk: nested folders, mixed sizes and letter cases, and
// files that are not music.
struct Library {
    std::filesystem::path root;
    std::vector<std::filesystem::path> music;
    std::vector<std::filesystem::path> other;

    static Library Build(const std::filesystem::path& root, int songs, unsigned seed);
    void Add(const std::filesystem::path& relative, std::size_t size, unsigned seed);
};

}  // namespace velbrook::test
