#pragma once

#include <memory>
#include <string>

#include "scripting/FileSystemObject.h"
#include "scripting/ShellObject.h"

namespace velbrook {

constexpr const char* kFileSystemProgId = "Scripting.FileSystemObject";
constexpr const char* kShellProgId = "WSCRIPT.SHELL";

// Creates the scripting objects by programmatic identifier (letter case
// ignored); empty when the identifier is unknown or creation fails.
class ObjectFactory {
public:
    virtual ~ObjectFactory() = default;
    virtual std::unique_ptr<FileSystemObject> CreateFileSystemObject(const std::string& progId) = 0;
    virtual std::unique_ptr<ShellObject> CreateShellObject(const std::string& progId) = 0;
};

}  // namespace velbrook
