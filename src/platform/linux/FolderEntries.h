#pragma once

#include "scripting/FileSystemObject.h"

namespace velbrook {

// Reads an open folder's entries from its start, sub-folders and files apart,
// each sorted; a link counts as what it leads to, and files whose names hold
// a backslash, which no path text can carry, are set apart. False, with
// errno set, when the folder cannot be read.
bool ReadFolderEntries(int folderFd, FolderListing& listing);

}  // namespace velbrook
