#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace velbrook {

// Songs in numbered sub-folders "001" to "999" of the destination, for car
// stereos that read only so many files of a folder.
constexpr int kLastNumberedFolder = 999;

// Exactly three digits, from "001" to "999".
bool IsNumberedFolderName(std::string_view name);
std::string NumberedFolderName(int number);

// Fills the numbered folders in order, each up to its limit of songs.
class FolderFiller {
public:
    // `songs` counts the songs each numbered folder already holds.
    FolderFiller(std::int32_t songsPerFolder, std::map<int, std::int64_t> songs);

    // The folder the next song goes into; 0 once all 999 are full.
    int Current() const { return current_ <= kLastNumberedFolder ? current_ : 0; }
    // One song more in the current folder.
    void Added();

private:
    void SkipFullFolders();

    std::int32_t limit_;
    std::map<int, std::int64_t> songs_;
    int current_ = 1;
};

}  // namespace velbrook
