#pragma once

#include "platform/WindowsApi.h"
#include "scripting/FileSystemObject.h"

namespace velbrook {

// The file-system object over Windows folders. Enumerations list entries
// sorted by name; a junction or link to a folder lists as a folder; a name
// that is not valid UTF-16 has no path text and is left out.
class Win32FileSystemObject : public FileSystemObject {
public:
    explicit Win32FileSystemObject(WindowsApi& api) : api_(api) {}

    std::unique_ptr<Folder> GetFolder(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    void DeleteFile(const std::string& path) override;
    void CreateFolder(const std::string& path) override;
    bool DeleteEmptyFolder(const std::string& path) override;
    void CopyFile(const std::string& source, const std::string& destination, bool overwrite) override;

private:
    WindowsApi& api_;
};

}  // namespace velbrook
