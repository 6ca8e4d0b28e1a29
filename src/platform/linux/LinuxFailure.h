#pragma once

#include <string>

#include "platform/FileError.h"

namespace velbrook {

// A failure to read a source file, scoped by the system's error: a disk that
// is gone fails the source, any other error this song, an I/O error as a read
// error the run counts.
FileError SourceError(const std::string& what, const std::string& path, int error);

// A failure on the card, of the given scope; a name taken is told as such.
FileError CardError(const std::string& what, const std::string& path, int error, FailureScope scope);

// The scope of an error of writing a file to the card: the file's own when
// the disk refused its name or its size. Any other error means the card
// failed, a full card too, since the room check had found room for the file.
FailureScope CardScopeOf(int error);

}  // namespace velbrook
