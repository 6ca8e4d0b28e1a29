#pragma once

#include <string>

#include "platform/PathMap.h"
#include "scripting/ShellObject.h"

namespace velbrook {

// A shortcut written as a freedesktop desktop entry.
class DesktopEntryShortcut : public Shortcut {
public:
    DesktopEntryShortcut(const PathMap& paths, std::string path, std::string name);

    void targetpath(const std::string& path) override { target_ = path; }
    void iconlocation(const std::string& path) override { icon_ = path; }
    void save() override;

    // The entry's text for a target and icon given as host paths.
    static std::string EntryText(const std::string& name, const std::string& hostTarget, const std::string& hostIcon);

private:
    const PathMap& paths_;
    std::string path_;
    std::string name_;
    std::string target_;
    std::string icon_;
};

}  // namespace velbrook
