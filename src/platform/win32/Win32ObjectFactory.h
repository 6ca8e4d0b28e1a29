#pragma once

#include "platform/WindowsApi.h"
#include "scripting/ObjectFactory.h"

namespace velbrook {

// Makes the scripting objects on Windows: the file-system object over the
// wide file functions, and Windows's own shell automation object.
class Win32ObjectFactory : public ObjectFactory {
public:
    explicit Win32ObjectFactory(WindowsApi& api) : api_(api) {}

    std::unique_ptr<FileSystemObject> CreateFileSystemObject(const std::string& progId) override;
    std::unique_ptr<ShellObject> CreateShellObject(const std::string& progId) override;

private:
    WindowsApi& api_;
};

}  // namespace velbrook
