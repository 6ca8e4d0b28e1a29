#pragma once

#include <string>

namespace velbrook {

// Why a destination cannot be held, as the user reads it.
constexpr const char* kDestinationMissing = "The destination folder does not exist.";
constexpr const char* kDestinationOffTheDisk =
    "The destination folder leads off the removable disk to another disk. Choose a folder on the card itself.";
constexpr const char* kDestinationBusy = "Another Velbrook is already copying into the destination folder.";

// Why a folder inside the destination is not the run's own; `folder` is its path text.
inline std::string FolderIsALink(const std::string& folder) {
    return "The folder " + folder +
           " on the card is a link. A run changes nothing outside the destination folder; remove the link or "
           "choose another destination folder.";
}
inline std::string FolderOnAnotherDisk(const std::string& folder) {
    return "The folder " + folder +
           " on the card leads to another disk. A run changes nothing outside the card; choose another destination "
           "folder.";
}
inline std::string NotAFolder(const std::string& folder) {
    return folder +
           " on the card is not a folder, so no songs can be put in it. Move it away or choose another destination "
           "folder.";
}

}  // namespace velbrook
