#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velbrook {

// Songs in numbered sub-folders "001" to "999" of the destination, for car
// stereos that read only so many files of a folder.
constexpr int kLastNumberedFolder = 999;

// Exactly three digits, from "001" to "999".
bool IsNumberedFolderName(std::string_view name);
std::string NumberedFolderName(int number);
// Whole albums in numbered folders are named "007 Artist - Album", so that
// the folders play in the order they were drawn. The album's name and the
// folder's number (three digits or more, a space, a name), or nullopt.
struct NumberedAlbum {
    int number = 0;
    std::string_view album;
};
std::optional<NumberedAlbum> NumberedAlbumOf(std::string_view folderName);

// Fills the numbered folders in order, each up to its limit of songs.
class FolderFiller {
public:
    // `songs` counts the songs each numbered folder already holds; folders
    // after `lastFolder` (at most 999) are not filled.
    FolderFiller(std::int32_t songsPerFolder, std::map<int, std::int64_t> songs, int lastFolder = kLastNumberedFolder);

    // The folder the next song goes into; 0 once all are full.
    int Current() const { return current_ <= lastFolder_ ? current_ : 0; }
    int LastFolder() const { return lastFolder_; }
    // One song more in the current folder.
    void Added();

private:
    void SkipFullFolders();

    std::int32_t limit_;
    int lastFolder_;
    std::map<int, std::int64_t> songs_;
    int current_ = 1;
};

}  // namespace velbrook
