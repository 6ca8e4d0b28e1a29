#pragma once

#include <string>

#include "platform/ByteFile.h"
#include "platform/win32/Win32Headers.h"

namespace velbrook {

// The errno value the engine weighs for a Windows error code: a disk that is
// gone reads ENODEV, a full disk ENOSPC, a refused name EINVAL.
int ErrnoFromWin32(DWORD error);

// True for a destination failure tied to one file: its name or size is
// refused; the disk itself is still there. A full disk is the run's failure,
// since the room check had found room for the file.
bool IsPerFileDestinationError(int error);

// The system's own text for a Windows error code, in UTF-8.
std::string Win32Message(DWORD error);

[[noreturn]] void ThrowWin32(const std::string& what, const std::string& path, DWORD error, bool perFile,
                             bool onSource = false);

}  // namespace velbrook
