#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velbrook::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Writes a file of `size` bytes whose content depends on `seed`, creating its folders.
void WriteFile(const std::filesystem::path& path, std::size_t size, unsigned seed = 1);
// The entries of a folder. The root of an empty Windows drive cannot be
// opened for listing at all; an existing folder that will not list is empty.
std::vector<std::filesystem::directory_entry> EntriesOf(const std::filesystem::path& folder);
void WriteText(const std::filesystem::path& path, const std::string& text);
std::string ReadText(const std::filesystem::path& path);

}  // namespace velbrook::test
