#pragma once

#include <string>
#include <vector>

#include "platform/WindowsApi.h"

namespace velbrook {

// The root folders ("A:\\" to "Z:\\") of the drives GetLogicalDrives names, in letter order.
std::vector<std::string> LogicalDriveRoots(WindowsApi& api);

}  // namespace velbrook
