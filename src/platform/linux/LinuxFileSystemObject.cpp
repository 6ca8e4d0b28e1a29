/*
 * Answers file and folder requests by turning a path text into a host path through the path map
 * and asking the kernel about it. GetFolder opens a descriptor and hands it to a folder object,
 * which from then on lists and opens subfolders through that descriptor, not through the path.
 * Deleting and copying files go through the Windows API object instead. Failures surface as
 * ScriptingError, except where a bool is returned.
 */
#include "platform/linux/LinuxFileSystemObject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/common/WholeFileCopy.h"
#include "platform/linux/FolderEntries.h"
#include "platform/linux/UniqueFd.h"

namespace velbrook {

namespace {

// A folder opened once; each enumeration reads its entries afresh from the start.
class LinuxFolder : public Folder {
public:
    LinuxFolder(std::string text, UniqueFd fd, FolderId id) : text_(std::move(text)), fd_(std::move(fd)), id_(id) {}

    std::string Path() const override { return text_; }
    FolderId Identity() const override { return id_; }
    // Reads the whole folder and keeps half of it, as Files does; a caller that wants both halves
    // gets them from one List call.
    std::vector<FsItem> SubFolders() const override { return ItemsIn(text_, List().folders); }
    std::vector<FsItem> Files() const override { return ItemsIn(text_, List().files); }

    FolderListing List() const override {
        FolderListing listing;
        if (!ReadFolderEntries(fd_.Get(), listing)) Fail();
        return listing;
    }

    std::unique_ptr<Folder> SubFolder(const std::string& name) const override {
        // Relative to the open descriptor, so it still works if the parent is renamed meanwhile.
        // Without O_NOFOLLOW a link is followed, and the identity taken below is that of the
        // folder it leads to.
        UniqueFd fd(::openat(fd_.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!fd || ::fstat(fd.Get(), &info) != 0) {
            throw ScriptingError("Cannot open the folder " + Prefix() + name + ": " + std::strerror(errno));
        }
        // An inode number is unique only within its device, so the identity needs both; two paths
        // to one folder give the same pair.
        return std::make_unique<LinuxFolder>(Prefix() + name, std::move(fd), FolderId{info.st_dev, info.st_ino});
    }

private:
    [[noreturn]] void Fail() const {
        throw ScriptingError("Cannot list the folder " + text_ + ": " + std::strerror(errno));
    }

    std::string Prefix() const { return ChildPrefix(text_); }

    std::string text_;
    UniqueFd fd_;
    FolderId id_;
};

}  // namespace

LinuxFileSystemObject::LinuxFileSystemObject(const PathMap& paths, WindowsApi& api) : paths_(paths), api_(api) {}

std::unique_ptr<Folder> LinuxFileSystemObject::GetFolder(const std::string& path) {
    const auto host = paths_.ToHost(path);
    // A path with no host form becomes descriptor -1 and ends in the same "Path not found" as a
    // failed open.
    UniqueFd fd(host ? ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    struct stat info {};
    if (!fd || ::fstat(fd.Get(), &info) != 0) throw ScriptingError("Path not found: " + path);
    return std::make_unique<LinuxFolder>(FolderText(path), std::move(fd), FolderId{info.st_dev, info.st_ino});
}

bool LinuxFileSystemObject::FileExists(const std::string& path) {
    const auto host = paths_.ToHost(path);
    struct stat info {};
    // Only folders are ruled out, so a device or pipe counts as a file. stat follows links: one to
    // a folder gives false, and so does one whose target is gone.
    return host && host->back() != '/' && ::stat(host->c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool LinuxFileSystemObject::FolderExists(const std::string& path) {
    const auto host = paths_.ToHost(path);
    struct stat info {};
    return host && ::stat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void LinuxFileSystemObject::DeleteFile(const std::string& path) {
    // Looked up first so that a missing file and a refused deletion get different messages, since
    // DeleteFileA answers both with a plain false.
    if (!FileExists(path)) throw ScriptingError("File not found: " + path);
    if (!api_.DeleteFileA(path)) throw ScriptingError("Permission denied: " + path);
}

void LinuxFileSystemObject::CreateFolder(const std::string& path) {
    const auto host = paths_.ToHost(path);
    if (!host || ::mkdir(host->c_str(), 0777) != 0) {
        // Without a host path mkdir was never called and errno would be left from some earlier
        // call, so ENOENT stands in.
        throw ScriptingError("Cannot make the folder " + path + ": " + std::strerror(host ? errno : ENOENT));
    }
}

bool LinuxFileSystemObject::DeleteEmptyFolder(const std::string& path) {
    const auto host = paths_.ToHost(path);
    // rmdir refuses a folder that still has entries, so no check for emptiness is needed
    // beforehand.
    return host && ::rmdir(host->c_str()) == 0;
}

void LinuxFileSystemObject::CopyFile(const std::string& source, const std::string& destination, bool overwrite) {
    if (!overwrite && FileExists(destination)) throw ScriptingError("File already exists: " + destination);
    CopyWholeFile(api_, source, destination);
}

}  // namespace velbrook
