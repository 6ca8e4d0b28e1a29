#pragma once

#include "platform/PathMap.h"
#include "platform/linux/RegistryHive.h"
#include "platform/linux/XdgDirs.h"
#include "scripting/ShellObject.h"

namespace velbrook {

// The shell object on Linux: a file-backed registry hive under the user's
// config folder, XDG folders as special folders, desktop entries as shortcuts.
class LinuxShellObject : public ShellObject {
public:
    LinuxShellObject(const PathMap& paths, XdgDirs dirs);

    std::string regread(const std::string& name) override;
    void regwrite(const std::string& name, const std::string& text) override;
    std::string specialfolders(std::int16_t folder) override;
    std::unique_ptr<Shortcut> CreateShortcut(const std::string& path) override;

private:
    std::string AsText(const std::optional<std::string>& hostFolder, const std::string& what) const;

    const PathMap& paths_;
    XdgDirs dirs_;
    RegistryHive hive_;
};

}  // namespace velbrook
