/*
 * Runs the folder browser for a caller and returns the chosen path as text. Both public calls go
 * through Browse and differ in one flag, the one flag Browse looks at.
 */
#include "main_window/FolderPicker.h"

#include "main_window/FolderBrowserDialog.h"
#include "main_window/LosslessText.h"

namespace velbrook {

std::string FolderPicker::BrowseForFolder(QWidget* owner, const std::string& title, const std::string& initialPath,
                                          std::uint32_t flags) {
    return Browse(owner, title, initialPath, flags);
}

std::string FolderPicker::BrowseForFolderOrFile(QWidget* owner, const std::string& title,
                                                const std::string& initialPath, std::uint32_t flags) {
    return Browse(owner, title, initialPath, flags | BIF_BROWSEINCLUDEFILES);
}

std::string FolderPicker::Browse(QWidget* owner, const std::string& title, const std::string& initialPath,
                                 std::uint32_t flags) {
    initialPath_ = initialPath;
    // The dialog keeps a reference to this object, so it is created first and outlives the dialog.
    const auto fso = factory_.CreateFileSystemObject(kFileSystemProgId);
    if (!fso) return {};
    FolderBrowserDialog dialog(owner, ToQString(title), api_, *fso, (flags & BIF_BROWSEINCLUDEFILES) != 0);
    // The result is not needed: when the path is gone, the browser opens at the nearest folder
    // found, if there is one.
    dialog.Select(initialPath_);
    if (dialog.exec() != QDialog::Accepted) return {};
    return api_.NormalizePathText(dialog.ChosenPath());
}

}  // namespace velbrook
