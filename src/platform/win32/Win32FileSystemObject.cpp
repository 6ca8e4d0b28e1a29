/*
 * Implements the scripting file-system object with direct Win32 calls, while deleting and copying
 * files go through the WindowsApi it was given. GetFolder and SubFolder both end in OpenFolder,
 * which checks that the path is a folder, takes its identity from the open handle and wraps it in
 * a Win32Folder. Listing then works by path, with a new search each time. Failures detected here
 * become ScriptingError or, in the methods that return bool, false.
 */
#include "platform/win32/Win32FileSystemObject.h"

#include <algorithm>

#include "platform/common/WholeFileCopy.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"

namespace velbrook {

namespace {

// Search handles must be closed with FindClose, not CloseHandle, so they get a deleter of their
// own.
struct FindCloser {
    void operator()(HANDLE handle) const { ::FindClose(handle); }
};

// A folder opened once, so that it keeps its identity while it is listed;
// each enumeration reads its entries afresh.
class Win32Folder : public Folder {
public:
    Win32Folder(std::string text, std::wstring wide, UniqueHandle handle, FolderId id)
        : text_(std::move(text)), wide_(std::move(wide)), handle_(std::move(handle)), id_(id) {}

    std::string Path() const override { return text_; }
    FolderId Identity() const override { return id_; }
    // SubFolders and Files each run a full enumeration and use half of it; List gives both halves
    // from one pass.
    std::vector<FsItem> SubFolders() const override { return ItemsIn(text_, List().folders); }
    std::vector<FsItem> Files() const override { return ItemsIn(text_, List().files); }

    FolderListing List() const override {
        FolderListing listing;
        const std::wstring pattern = (wide_.ends_with(L'\\') ? wide_ : wide_ + L"\\") + L"*";
        WIN32_FIND_DATAW entry{};
        std::unique_ptr<void, FindCloser> find(::FindFirstFileExW(
            pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
        // INVALID_HANDLE_VALUE is not null, so it is released to keep the deleter from closing it.
        if (find.get() == INVALID_HANDLE_VALUE) {
            find.release();
            // The root of an empty drive has no entries at all, not even "." and "..".
            if (::GetLastError() == ERROR_FILE_NOT_FOUND) return listing;
            Fail(::GetLastError());
        }
        // The first entry came with the opening call, so it is added before the next is asked for.
        do {
            Add(entry, listing);
        } while (::FindNextFileW(find.get(), &entry));
        // FindNextFileW returns 0 both at the end and on an error; a listing cut short must not
        // pass as complete.
        if (::GetLastError() != ERROR_NO_MORE_FILES) Fail(::GetLastError());
        // The file system promises no order. The comparison is by UTF-8 bytes, so B comes before
        // a.
        std::sort(listing.folders.begin(), listing.folders.end());
        std::sort(listing.files.begin(), listing.files.end());
        return listing;
    }

    std::unique_ptr<Folder> SubFolder(const std::string& name) const override;

private:
    static void Add(const WIN32_FIND_DATAW& entry, FolderListing& listing) {
        const std::wstring_view wide = entry.cFileName;
        if (wide == L"." || wide == L"..") return;
        const auto name = FromWide(std::wstring(wide));
        if (!name) return;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            listing.folders.push_back(*name);
        } else if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)) {
            listing.files.push_back(*name);
        }
    }

    [[noreturn]] void Fail(DWORD error) const {
        throw ScriptingError("Cannot list the folder " + text_ + ": " + Win32Message(error));
    }

    std::string text_;
    std::wstring wide_;
    UniqueHandle handle_;
    FolderId id_;
};

std::unique_ptr<Folder> OpenFolder(const std::string& path) {
    const auto wide = ToWidePath(path);
    if (!wide) throw ScriptingError("Path not found: " + path);
    // Deletion is shared, so this handle does not stop others from renaming or removing the
    // folder.
    UniqueHandle handle(::CreateFileW(wide->c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !::GetFileInformationByHandle(handle.Get(), &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw ScriptingError("Path not found: " + path);
    }
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined:
    // high 1 and low 5 give 4294967301.
    const FolderId id{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return std::make_unique<Win32Folder>(FolderText(path), *ToWidePath(FolderText(path)), std::move(handle), id);
}

std::unique_ptr<Folder> Win32Folder::SubFolder(const std::string& name) const {
    return OpenFolder(ChildPrefix(text_) + name);
}

DWORD AttributesOf(const std::string& path) {
    const auto wide = ToWidePath(path);
    // A name that cannot be converted counts as missing.
    return wide ? ::GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::unique_ptr<Folder> Win32FileSystemObject::GetFolder(const std::string& path) { return OpenFolder(path); }

bool Win32FileSystemObject::FileExists(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return !path.ends_with('\\') && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystemObject::FolderExists(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit too, so a missing path would pass
    // without the first test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Win32FileSystemObject::DeleteFile(const std::string& path) {
    // A folder is reported as not found too, because FileExists accepts only files.
    if (!FileExists(path)) throw ScriptingError("File not found: " + path);
    if (!api_.DeleteFileA(path)) throw ScriptingError("Permission denied: " + path);
}

void Win32FileSystemObject::CreateFolder(const std::string& path) {
    const auto wide = ToWidePath(path);
    if (!wide) throw ScriptingError("Cannot make the folder " + path + ": the name is not valid UTF-8");
    if (!::CreateDirectoryW(wide->c_str(), nullptr)) {
        throw ScriptingError("Cannot make the folder " + path + ": " + Win32Message(::GetLastError()));
    }
}

bool Win32FileSystemObject::DeleteEmptyFolder(const std::string& path) {
    const auto wide = ToWidePath(path);
    // RemoveDirectoryW refuses a folder that still has entries, which comes back as false.
    return wide && ::RemoveDirectoryW(wide->c_str());
}

void Win32FileSystemObject::CopyFile(const std::string& source, const std::string& destination, bool overwrite) {
    if (!overwrite && FileExists(destination)) throw ScriptingError("File already exists: " + destination);
    CopyWholeFile(api_, source, destination);
}

}  // namespace velbrook
