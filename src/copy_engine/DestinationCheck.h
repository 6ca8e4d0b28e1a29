#pragma once

#include <string>

#include "platform/WindowsApi.h"
#include "scripting/FileSystemObject.h"

namespace velbrook {

constexpr const char* kOnlyRemovable = "Only a removal disk can be specified as the destination folder.";

// What the checks before a run found of the destination folder.
enum class DestinationCheck {
    Usable,
    Missing,       // no folder of that path text
    NotRemovable,  // the folder is on a disk that is not removable
};

// The checks every run passes before it starts, from the window or the
// command line: the folder exists and lies on a removable disk.
DestinationCheck CheckDestination(const std::string& destination, FileSystemObject& fso, WindowsApi& api);

}  // namespace velbrook
