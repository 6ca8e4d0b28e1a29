/*
 * Answers file-system calls for paths on a phone over MTP and hands other paths to the inner
 * object. The methods first ask api_.PhoneOf for the path's storage, and null sends the call to
 * inner_. PhoneFolders does the work on the phone; its results become the return values and
 * ScriptingErrors of the FileSystemObject interface.
 */
#include "platform/linux/mtp/PhoneFileSystemObject.h"

#include <algorithm>

#include "platform/linux/mtp/PhoneFolders.h"

namespace velbrook {

namespace {

// A folder of a phone, listed afresh over MTP at each call.
class PhoneFolder : public Folder {
public:
    PhoneFolder(const PhoneStorage& phone, std::string path, std::uint32_t id)
        : phone_(phone), path_(FolderText(path)), id_(id) {}

    std::string Path() const override { return path_; }
    FolderId Identity() const override { return {0, id_}; }
    // Each call lists the whole folder and keeps one kind; a caller that needs both gets them from
    // List for a single listing.
    std::vector<FsItem> SubFolders() const override { return ItemsIn(path_, List().folders); }
    std::vector<FsItem> Files() const override { return ItemsIn(path_, List().files); }
    FolderListing List() const override {
        FolderListing listing;
        try {
            for (const auto& entry : PhoneFolders(phone_).List(path_)) {
                (entry.folder ? listing.folders : listing.files).push_back(entry.name);
            }
        } catch (const MtpFailure& failure) {
            throw ScriptingError(failure.what());
        }
        // Sorted by byte value, so the order does not depend on the phone: "B.mp3" comes before
        // "a.mp3".
        std::sort(listing.folders.begin(), listing.folders.end());
        std::sort(listing.files.begin(), listing.files.end());
        return listing;
    }
    // Looks the path up from the storage's top again, not from id_. Find gives none for an MTP
    // failure as well, so a phone that does not answer also ends in "Path not found".
    std::unique_ptr<Folder> SubFolder(const std::string& name) const override {
        const std::string path = ChildPrefix(path_) + name;
        const auto entry = PhoneFolders(phone_).Find(path);
        if (!entry || !entry->folder) throw ScriptingError("Path not found: " + path);
        return std::make_unique<PhoneFolder>(phone_, path, entry->id);
    }

private:
    // A copy, whose shared pointer keeps the device object alive as long as this folder, even
    // after the list of storages is rebuilt.
    PhoneStorage phone_;
    std::string path_;
    std::uint32_t id_;
};

}  // namespace

PhoneFileSystemObject::PhoneFileSystemObject(std::unique_ptr<FileSystemObject> inner, PhoneWindowsApi& api)
    : inner_(std::move(inner)), api_(api) {}

std::unique_ptr<Folder> PhoneFileSystemObject::GetFolder(const std::string& path) {
    const PhoneStorage* phone = api_.PhoneOf(path);
    if (!phone) return inner_->GetFolder(path);
    const auto entry = PhoneFolders(*phone).Find(path);
    if (!entry || !entry->folder) throw ScriptingError("Path not found: " + path);
    return std::make_unique<PhoneFolder>(*phone, path, entry->id);
}

// False for a folder, and also when the phone does not answer, so false is no proof that the name
// is free.
bool PhoneFileSystemObject::FileExists(const std::string& path) {
    const PhoneStorage* phone = api_.PhoneOf(path);
    if (!phone) return inner_->FileExists(path);
    const auto entry = PhoneFolders(*phone).Find(path);
    return entry && !entry->folder;
}

bool PhoneFileSystemObject::FolderExists(const std::string& path) {
    const PhoneStorage* phone = api_.PhoneOf(path);
    if (!phone) return inner_->FolderExists(path);
    const auto entry = PhoneFolders(*phone).Find(path);
    return entry && entry->folder;
}

void PhoneFileSystemObject::DeleteFile(const std::string& path) {
    const PhoneStorage* phone = api_.PhoneOf(path);
    if (!phone) return inner_->DeleteFile(path);
    // Remove is told to expect a file, so a folder at this path is left alone and gives the same
    // error as a missing file or a failed deletion.
    if (!PhoneFolders(*phone).Remove(path, false)) throw ScriptingError("The file cannot be deleted: " + path);
}

void PhoneFileSystemObject::CreateFolder(const std::string& path) {
    const PhoneStorage* phone = api_.PhoneOf(path);
    if (!phone) return inner_->CreateFolder(path);
    try {
        PhoneFolders(*phone).MakeFolder(path);
    } catch (const MtpFailure& failure) {
        throw ScriptingError(failure.what());
    }
}

// On a phone, a folder that is missing, not empty or not deletable gives false, where DeleteFile
// throws.
bool PhoneFileSystemObject::DeleteEmptyFolder(const std::string& path) {
    const PhoneStorage* phone = api_.PhoneOf(path);
    if (!phone) return inner_->DeleteEmptyFolder(path);
    return PhoneFolders(*phone).Remove(path, true);
}

void PhoneFileSystemObject::CopyFile(const std::string& source, const std::string& destination, bool overwrite) {
    // One end on a phone is enough to refuse, so inner_ is not handed a phone's path.
    if (api_.PhoneOf(source) || api_.PhoneOf(destination)) {
        throw ScriptingError("Files are copied to a phone only by a run: " + destination);
    }
    inner_->CopyFile(source, destination, overwrite);
}

std::unique_ptr<FileSystemObject> PhoneObjectFactory::CreateFileSystemObject(const std::string& progId) {
    auto inner = inner_.CreateFileSystemObject(progId);
    // Null is passed on: wrapped, it would be dereferenced at the first path that is not a
    // phone's.
    if (!inner) return nullptr;
    return std::make_unique<PhoneFileSystemObject>(std::move(inner), api_);
}

}  // namespace velbrook
