#pragma once

#include <string>

#include "platform/FileError.h"
#include "platform/win32/Win32Headers.h"

namespace velbrook {

// A failure to read a source file, scoped by the Windows error code: a disk
// that is gone fails the source; a file missing, locked or refused fails this
// song; anything else is a read error the run counts.
FileError SourceError(const std::string& what, const std::string& path, DWORD error);

// A failure on the card, of the given scope; a name taken is told as such.
FileError CardError(const std::string& what, const std::string& path, DWORD error, FailureScope scope);

// The scope of an error of writing a file to the card: the file's own when
// the disk refused its name or its size. Any other error means the card
// failed, a full card too, since the room check had found room for the file.
FailureScope CardScopeOf(DWORD error);

// True when the system refused a name as no valid name at all.
bool RefusesTheName(DWORD error);

// True when the name is taken by a file already there.
bool NameExists(DWORD error);

// The system's own text for a Windows error code, in UTF-8.
std::string Win32Message(DWORD error);

}  // namespace velbrook
