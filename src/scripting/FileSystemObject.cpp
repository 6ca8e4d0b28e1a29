#include "scripting/FileSystemObject.h"

namespace velbrook {

bool IsValidFolder(const std::string& path, FileSystemObject& fso) {
    try {
        return path.size() >= 2 && path[1] == ':' && fso.FolderExists(path);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velbrook
