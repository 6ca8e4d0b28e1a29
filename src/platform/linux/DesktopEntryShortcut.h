#pragma once

#include <string>

#include "platform/PathMap.h"
#include "platform/linux/XdgDirs.h"
#include "scripting/ShellObject.h"

namespace velbrook {

// A shortcut written as a freedesktop desktop entry. Its icon is the
// program's themed icon; a program that is not installed puts its icons into
// the user's own icon theme folder first, so that menus can show them.
class DesktopEntryShortcut : public Shortcut {
public:
    DesktopEntryShortcut(const PathMap& paths, XdgDirs dirs, std::string path, std::string name);

    void targetpath(const std::string& path) override { target_ = path; }
    // A desktop entry names the program's themed icon rather than a file.
    void iconlocation(const std::string&) override {}
    void save() override;

    // The entry's text for a target given as a host path.
    static std::string EntryText(const std::string& name, const std::string& hostTarget);

private:
    void InstallIconsFor(const std::string& hostTarget) const;

    const PathMap& paths_;
    XdgDirs dirs_;
    std::string path_;
    std::string name_;
    std::string target_;
};

}  // namespace velbrook
