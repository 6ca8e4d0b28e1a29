/*
 * Does the scripting object's file work on a POSIX host. Callers use Windows path texts; PathMap
 * turns them into host paths for the system calls, while errors and listed entries keep the
 * Windows form. Deleting and copying go through WindowsApi, and a copy collects in a PendingFile
 * until it is committed.
 */
#include "scripting/host/HostFileSystemObject.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/PendingFile.h"

namespace velbrook {

namespace {

// One MiB at a time, so memory use does not grow with the file: 2.5 MiB are copied as two full
// blocks and a half one.
constexpr std::size_t kCopyBlock = 1 << 20;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

enum class EntryKind { Folder, File, Other };

// The type from the directory entry settles most cases without another system call. Links, and
// file systems that give no type, need stat(), which follows the link: a link to a folder counts
// as a folder, and one that leads nowhere is Other and so is not listed.
EntryKind KindOf(const std::string& hostPath, unsigned char type) {
    if (type == DT_DIR) return EntryKind::Folder;
    if (type == DT_REG) return EntryKind::File;
    if (type != DT_LNK && type != DT_UNKNOWN) return EntryKind::Other;
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0) return EntryKind::Other;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

// Holds a folder under two names: text_ is the Windows form shown to callers and put before
// entries, host_ the path the system calls use. The identity is taken when the object is made and
// is not read again.
class HostFolder : public Folder {
public:
    HostFolder(std::string text, std::string host, FolderId id)
        : text_(std::move(text)), host_(std::move(host)), id_(id) {}

    std::string Path() const override { return text_; }
    FolderId Identity() const override { return id_; }
    std::vector<FsItem> SubFolders() const override { return List(EntryKind::Folder); }
    std::vector<FsItem> Files() const override { return List(EntryKind::File); }

private:
    std::vector<FsItem> List(EntryKind wanted) const {
        std::unique_ptr<DIR, DirCloser> dir(::opendir(host_.c_str()));
        if (!dir) throw ScriptingError("Cannot list the folder " + text_ + ": " + std::strerror(errno));
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            // A backslash separates folders in a path text, so a name containing one could not be
            // told from a path and is left out.
            if (name == "." || name == ".." || name.find('\\') != std::string::npos) continue;
            const std::string hostPath = (host_.back() == '/' ? host_ : host_ + "/") + name;
            if (KindOf(hostPath, entry->d_type) == wanted) names.push_back(name);
        }
        if (errno != 0) throw ScriptingError("Cannot list the folder " + text_ + ": " + std::strerror(errno));
        // The system gives entries in no fixed order; sorting by bytes makes repeated listings
        // agree.
        std::sort(names.begin(), names.end());
        std::vector<FsItem> items;
        items.reserve(names.size());
        // A root's text "E:\" already ends in a backslash, and a second one must not be added.
        const std::string prefix = text_.back() == '\\' ? text_ : text_ + "\\";
        for (auto& name : names) items.push_back({prefix + name});
        return items;
    }

    std::string text_;
    std::string host_;
    FolderId id_;
};

}  // namespace

HostFileSystemObject::HostFileSystemObject(const PathMap& paths, WindowsApi& api) : paths_(paths), api_(api) {}

std::unique_ptr<Folder> HostFileSystemObject::GetFolder(const std::string& path) {
    const auto host = paths_.ToHost(path);
    struct stat info {};
    // stat() follows links, so a link to a folder is accepted.
    if (!host || ::stat(host->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw ScriptingError("Path not found: " + path);
    }
    std::string text = path;
    if (text.size() > 3 && text.back() == '\\') text.pop_back();
    if (text.size() == 2) text += '\\';
    // Device and inode belong to the folder itself, so two paths that lead to it, through a link
    // for instance, give equal identities.
    return std::make_unique<HostFolder>(text, *host, FolderId{info.st_dev, info.st_ino});
}

bool HostFileSystemObject::FileExists(const std::string& path) {
    const auto host = paths_.ToHost(path);
    struct stat info {};
    // Whatever exists and is not a folder counts as a file here, while a path ending in a slash is
    // refused.
    return host && host->back() != '/' && ::stat(host->c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool HostFileSystemObject::FolderExists(const std::string& path) {
    const auto host = paths_.ToHost(path);
    struct stat info {};
    return host && ::stat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void HostFileSystemObject::DeleteFile(const std::string& path) {
    // Checked first so that a missing file and a refused removal give different messages.
    if (!FileExists(path)) throw ScriptingError("File not found: " + path);
    if (!api_.DeleteFileA(path)) throw ScriptingError("Permission denied: " + path);
}

void HostFileSystemObject::CopyFile(const std::string& source, const std::string& destination, bool overwrite) {
    if (!overwrite && FileExists(destination)) throw ScriptingError("File already exists: " + destination);
    // The source is opened and measured before the pending file is made, so an unreadable source
    // fails before the destination is involved.
    const auto input = api_.OpenForReading(source);
    const std::int64_t length = input->Length();
    PendingFile output(api_, destination);
    std::vector<std::byte> block(kCopyBlock);
    // The length was read once, so bytes added to the source during the copy are not picked up. An
    // empty source skips the loop and still reaches the commit.
    for (std::int64_t offset = 0; offset < length;) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(kCopyBlock, length - offset));
        input->ReadAt(offset, std::span(block.data(), size));
        output.File().WriteAt(offset, std::span<const std::byte>(block.data(), size));
        offset += static_cast<std::int64_t>(size);
    }
    // Comes after the last block, so an exception while reading or writing leaves the function
    // without committing.
    output.Commit();
}

}  // namespace velbrook
