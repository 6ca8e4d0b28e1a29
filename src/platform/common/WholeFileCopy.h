#pragma once

#include <string>

#include "platform/WindowsApi.h"

namespace velbrook {

// Copies a file whole through a pending file: the destination gets its name
// only once every byte is written and flushed. Throws FileError on failure.
void CopyWholeFile(WindowsApi& api, const std::string& source, const std::string& destination);

}  // namespace velbrook
