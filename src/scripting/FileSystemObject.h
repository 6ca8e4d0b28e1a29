#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scripting/ScriptingError.h"

namespace velbrook {

// An entry of a folder's enumeration.
struct FsItem {
    std::string Path;  // full path text
};

// What tells one folder from another, however it was reached.
struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FolderId&) const = default;
};

// A folder's entries by name, sub-folders and files apart, each sorted.
struct FolderListing {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // Files whose names no path text can hold (a backslash in a Linux name).
    std::vector<std::string> unnamable;
};

class Folder {
public:
    virtual ~Folder() = default;
    virtual std::string Path() const = 0;
    virtual FolderId Identity() const = 0;
    // Each call lists the folder afresh. A folder that cannot be listed throws ScriptingError.
    virtual std::vector<FsItem> SubFolders() const = 0;
    virtual std::vector<FsItem> Files() const = 0;
    // Sub-folders and files in one reading of the folder.
    virtual FolderListing List() const = 0;
    // A sub-folder by name, reached from this folder rather than by its whole path.
    virtual std::unique_ptr<Folder> SubFolder(const std::string& name) const = 0;
};

// The file-system object: the file operations the window and the copy engine use.
class FileSystemObject {
public:
    virtual ~FileSystemObject() = default;
    // Throws ScriptingError when there is no such folder.
    virtual std::unique_ptr<Folder> GetFolder(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool FolderExists(const std::string& path) = 0;
    // Throws ScriptingError when the file cannot be removed.
    virtual void DeleteFile(const std::string& path) = 0;
    // Makes a folder whose parent exists; throws ScriptingError on failure.
    virtual void CreateFolder(const std::string& path) = 0;
    // Removes a folder only if it is empty; false when it was not removed.
    virtual bool DeleteEmptyFolder(const std::string& path) = 0;
    // The destination becomes a complete copy of the source, replacing a file
    // there when `overwrite`; throws ScriptingError or FileError on failure.
    virtual void CopyFile(const std::string& source, const std::string& destination, bool overwrite) = 0;
};

// The text a folder object carries: no trailing backslash, but "E:\\" for a root.
std::string FolderText(const std::string& path);
// The folder's text with one backslash at its end, ready for a name.
std::string ChildPrefix(const std::string& folderText);
// The entries of a folder for the given names.
std::vector<FsItem> ItemsIn(const std::string& folderText, const std::vector<std::string>& names);

// True when the path is not empty, its second character is ":" and the folder exists.
bool IsValidFolder(const std::string& path, FileSystemObject& fso);

}  // namespace velbrook
