#pragma once

#include <string>

#include "platform/WindowsApi.h"

namespace velbrook {

// True when `copy`, read from its start, holds exactly the bytes of the file
// `source`. Throws FileError when either cannot be read.
bool HoldsTheSameBytes(WindowsApi& api, ByteFile& copy, const std::string& source);

}  // namespace velbrook
