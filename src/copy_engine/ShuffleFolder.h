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
// The shuffle's record in that folder: what it moves there, one entry a
// line, a sub-folder's songs as "001\song.mp3". Only what it names is put
// back: a folder of that name that the user made keeps what it holds.
constexpr const char* kShuffleRecord = ".velbrook-moved";

// Writes the record of the entries a shuffle is about to move into the
// shuffle folder `hidden` (no trailing backslash), in place of any earlier one.
// Throws FileError (of the card) and DestinationRefused as the hold does.
void WriteShuffleRecord(DestinationHold& card, const std::string& hidden, const std::vector<std::string>& entries);
// Removes the record, and the shuffle folder when nothing else is left in it.
void RemoveShuffleRecord(DestinationHold& card, const std::string& hidden);

// What PutBackShuffledSongs left in the shuffle folder.
struct ShuffleLeftovers {
    std::vector<std::string> taken;    // recorded, whose names were taken meanwhile
    std::vector<std::string> foreign;  // not the shuffle's own: left where they are
};

// Puts back what a shuffle recorded and left in the shuffle folder of
// `folder` (with its trailing backslash; `top` is its listing) and removes
// the shuffle folder when that empties it. Throws DestinationRefused and
// FileError (of the card) as the hold does.
ShuffleLeftovers PutBackShuffledSongs(DestinationHold& card, const std::string& folder, const FolderListing& top);

}  // namespace velbrook
