#pragma once

namespace velbrook {

// Why a destination cannot be held, as the user reads it.
constexpr const char* kDestinationMissing = "The destination folder does not exist.";
constexpr const char* kDestinationOffTheDisk =
    "The destination folder leads off the removable disk to another disk. Choose a folder on the card itself.";
constexpr const char* kDestinationBusy = "Another Velbrook is already copying into the destination folder.";

}  // namespace velbrook
