/*
 * Shapes folder texts and builds the full paths of a folder's entries from them.
 */
#include "scripting/FileSystemObject.h"

namespace velbrook {

std::string FolderText(const std::string& path) {
    std::string text = path;
    // "E:\Music\" loses its backslash, the length test spares "E:\", and a bare "E:" gains one
    // below.
    if (text.size() > 3 && text.back() == '\\') text.pop_back();
    if (text.size() == 2) text += '\\';
    return text;
}

std::string ChildPrefix(const std::string& folderText) {
    return folderText.ends_with('\\') ? folderText : folderText + "\\";
}

std::vector<FsItem> ItemsIn(const std::string& folderText, const std::vector<std::string>& names) {
    std::vector<FsItem> items;
    items.reserve(names.size());
    const std::string prefix = ChildPrefix(folderText);
    for (const auto& name : names) items.push_back({prefix + name});
    return items;
}

bool IsValidFolder(const std::string& path, FileSystemObject& fso) {
    // A check that throws counts as no folder, so callers need no handler of their own.
    try {
        return path.size() >= 2 && path[1] == ':' && fso.FolderExists(path);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velbrook
