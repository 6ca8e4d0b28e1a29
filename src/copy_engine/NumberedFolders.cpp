/*
 * Reads and forms numbered folder names, and picks the folder the next song goes into.
 * FolderFiller skips full folders at construction and after each added song, so its current folder
 * has room or lies past the last one.
 */
#include "copy_engine/NumberedFolders.h"

#include <algorithm>

#include <cstdio>

namespace velbrook {

bool IsNumberedFolderName(std::string_view name) {
    if (name.size() != 3) return false;
    for (const char c : name) {
        if (c < '0' || c > '9') return false;
    }
    return name != "000";
}

std::string NumberedFolderName(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

std::optional<NumberedAlbum> NumberedAlbumOf(std::string_view folderName) {
    std::size_t digits = 0;
    int number = 0;
    // Stops at nine digits so that the number stays within an int.
    while (digits < folderName.size() && folderName[digits] >= '0' && folderName[digits] <= '9' && digits < 9) {
        number = number * 10 + (folderName[digits++] - '0');
    }
    // "007 Artist - Album" gives 7 and "Artist - Album"; "07 X", "000 X" and "007 " give nothing.
    if (digits < 3 || number == 0 || digits + 1 >= folderName.size() || folderName[digits] != ' ') return std::nullopt;
    return NumberedAlbum{number, folderName.substr(digits + 1)};
}

FolderFiller::FolderFiller(std::int32_t songsPerFolder, std::map<int, std::int64_t> songs, int lastFolder)
    : limit_(songsPerFolder), lastFolder_(std::clamp(lastFolder, 1, kLastNumberedFolder)), songs_(std::move(songs)) {
    SkipFullFolders();
}

void FolderFiller::Added() {
    ++songs_[current_];
    SkipFullFolders();
}

// Indexing adds a folder missing from the map with 0 songs, so it counts as empty.
void FolderFiller::SkipFullFolders() {
    while (current_ <= lastFolder_ && songs_[current_] >= limit_) ++current_;
}

}  // namespace velbrook
