#pragma once

#include <cstdint>
#include <string>

#include "platform/WindowsApi.h"
#include "scripting/ObjectFactory.h"

class QWidget;

namespace velbrook {

constexpr std::uint32_t BIF_DONTGOBELOWDOMAIN = 0x2;
constexpr std::uint32_t BIF_BROWSEINCLUDEFILES = 0x4000;

// Shows the folder browser with a path already selected and returns the
// chosen path, or the empty text when nothing usable was chosen (FolderPicker
// of the original design).
class FolderPicker {
public:
    FolderPicker(WindowsApi& api, ObjectFactory& factory) : api_(api), factory_(factory) {}

    std::string BrowseForFolder(QWidget* owner, const std::string& title, const std::string& initialPath,
                                std::uint32_t flags);
    std::string BrowseForFolderOrFile(QWidget* owner, const std::string& title, const std::string& initialPath,
                                      std::uint32_t flags);

private:
    std::string Browse(QWidget* owner, const std::string& title, const std::string& initialPath, std::uint32_t flags);

    WindowsApi& api_;
    ObjectFactory& factory_;
    // The path the browser selects when it opens (sBrowseInitialPath); kept until the next browse.
    std::string initialPath_;
};

}  // namespace velbrook
