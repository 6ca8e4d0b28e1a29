#pragma once

#include <string>
#include <vector>

#include "platform/WindowsApi.h"

namespace velbrook {

// The hidden folder in the destination that a shuffle moves songs into
// before it puts them back in their new order: songs of the destination
// itself directly, songs of a sub-folder in a folder of its name there, and
// with whole albums, album folders themselves. A shuffle killed or cut off
// from its card leaves songs there, which the next shuffle or fill puts back.
constexpr const char* kShuffleFolder = ".velbrook-shuffle";

// Puts back what a shuffle left in the shuffle folder of `folder` (with its
// trailing backslash; `top` is its listing) and removes the shuffle folder.
// Returns the paths left inside it because their names were taken meanwhile.
// Throws DestinationRefused and FileError (of the card) as the hold does.
std::vector<std::string> PutBackShuffledSongs(DestinationHold& card, const std::string& folder,
                                              const FolderListing& top);

}  // namespace velbrook
