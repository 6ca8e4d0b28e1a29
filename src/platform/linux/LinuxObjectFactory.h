#pragma once

#include <set>

#include "platform/PathMap.h"
#include "platform/WindowsApi.h"
#include "platform/linux/XdgDirs.h"
#include "scripting/ObjectFactory.h"

namespace velbrook {

// Makes the host scripting objects. Identifiers listed in `refused` fail to
// be created, as they would on a system that lacks them.
class LinuxObjectFactory : public ObjectFactory {
public:
    LinuxObjectFactory(const PathMap& paths, WindowsApi& api, XdgDirs dirs, std::set<std::string> refused = {});

    std::unique_ptr<FileSystemObject> CreateFileSystemObject(const std::string& progId) override;
    std::unique_ptr<ShellObject> CreateShellObject(const std::string& progId) override;

private:
    bool Allowed(const std::string& progId, const char* expected) const;

    const PathMap& paths_;
    WindowsApi& api_;
    XdgDirs dirs_;
    std::set<std::string> refused_;
};

}  // namespace velbrook
