#pragma once

#include "platform/PathMap.h"
#include "platform/WindowsApi.h"
#include "scripting/FileSystemObject.h"

namespace velbrook {

// The file-system object over the host's files. Enumerations list entries
// sorted by name; a link to a folder lists as a folder, and names that cannot
// be written as a path text are left out.
class LinuxFileSystemObject : public FileSystemObject {
public:
    LinuxFileSystemObject(const PathMap& paths, WindowsApi& api);

    std::unique_ptr<Folder> GetFolder(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    void DeleteFile(const std::string& path) override;
    void CreateFolder(const std::string& path) override;
    bool DeleteEmptyFolder(const std::string& path) override;
    void CopyFile(const std::string& source, const std::string& destination, bool overwrite) override;

private:
    const PathMap& paths_;
    WindowsApi& api_;
};

}  // namespace velbrook
