/*
 * Shows a folder dialog, optionally listing files too, and returns the chosen path in normalized
 * form. Both public calls go through Browse and differ only in one flag.
 */
#include "windows_services/modShowFolder.h"

#include "windows_services/FolderBrowserDialog.h"
#include "windows_services/LosslessText.h"

namespace velbrook {

std::string modShowFolder::BrowseForFolder(QWidget* owner, const std::string& title, const std::string& initialPath,
                                           std::uint32_t flags) {
    return Browse(owner, title, initialPath, flags);
}

std::string modShowFolder::BrowseForFolderOrFile(QWidget* owner, const std::string& title,
                                                 const std::string& initialPath, std::uint32_t flags) {
    return Browse(owner, title, initialPath, flags | BIF_BROWSEINCLUDEFILES);
}

std::string modShowFolder::Browse(QWidget* owner, const std::string& title, const std::string& initialPath,
                                  std::uint32_t flags) {
    sBrowseInitialPath = initialPath;
    const auto fso = factory_.CreateFileSystemObject(kFileSystemProgId);
    // An empty result stands for this failure as well as for a cancelled dialog, so callers cannot
    // tell them apart.
    if (!fso) return {};
    // Of the flags, only BIF_BROWSEINCLUDEFILES has an effect here.
    FolderBrowserDialog dialog(owner, ToQString(title), api_, *fso, (flags & BIF_BROWSEINCLUDEFILES) != 0);
    dialog.Select(sBrowseInitialPath);
    if (dialog.exec() != QDialog::Accepted) return {};
    return api_.NormalizePathText(dialog.ChosenPath());
}

}  // namespace velbrook
