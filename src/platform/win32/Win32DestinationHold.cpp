/*
 * Ties the changes of a run to one folder on one volume. The constructor opens the folder, records
 * the volume's serial number and claims the volume with a named mutex; the folder handle and the
 * claim last until the object is destroyed. Except for FlushToDisk, the public methods that take a
 * path split it into names below the held folder with NamesOf, let CheckWay inspect the folders on
 * the way, and only then act. Verify tells whether the drive letter still leads to the same disk.
 */
#include "platform/win32/Win32DestinationHold.h"

#include <optional>

#include "common/PathText.h"
#include "platform/DestinationTexts.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32FileSystemObject.h"

namespace velbrook {

namespace {

std::optional<DWORD> VolumeSerial(const std::wstring& root) {
    DWORD serial = 0;
    if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return std::nullopt;
    return serial;
}

std::wstring WideOrThrow(const std::string& path) {
    auto wide = ToWidePath(path);
    if (!wide) throw FileError("The name is not valid UTF-8: " + path, FailureScope::CardFile);
    return *wide;
}

// The folder must already end in a backslash. With E:\Music\, the names A, B and c.mp3 and a count
// of 2, the result is E:\Music\A\B, without a trailing backslash; a count of 0 returns the folder
// as it is.
std::string Joined(const std::string& folder, const std::vector<std::string>& names, std::size_t count) {
    std::string text = folder;
    for (std::size_t i = 0; i < count; ++i) text += names[i] + (i + 1 < count ? "\\" : "");
    return text;
}

}  // namespace

Win32DestinationHold::Win32DestinationHold(WindowsApi& api, const std::string& folder)
    : api_(api), folderText_(WithTrailingBackslash(folder)) {
    const auto plain = ToWide(folder);
    // Only a path that starts with a drive letter passes, because the volume is later looked up by
    // its root: E:\Music gives E:\. The test needs the text before the long-path prefix is added,
    // which would shift the colon.
    if (!plain || plain->size() < 2 || (*plain)[1] != L':') throw DestinationRefused(kDestinationMissing);
    root_ = plain->substr(0, 2) + L"\\";
    const std::wstring wide = WithLongPathPrefix(*plain);
    // Without FILE_SHARE_DELETE nobody renames or removes the folder while it is held.
    folder_ = UniqueHandle(::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    const auto serial = VolumeSerial(root_);
    // The open above follows junctions, so info describes the folder finally reached, while serial
    // belongs to the drive letter.
    if (!folder_ || !::GetFileInformationByHandle(folder_.Get(), &info) || !serial) {
        throw DestinationRefused(kDestinationMissing);
    }
    // A junction inside the card may lead to a folder on another disk.
    if (info.dwVolumeSerialNumber != *serial) throw DestinationRefused(kDestinationOffTheDisk);
    serial_ = *serial;
    // One name per volume: two runs in folders of one card would take each
    // other's unfinished copies for leftovers.
    const std::wstring name = L"Local\\Velbrook-" + std::to_wstring(serial_);
    // The object lives as long as a handle to it: a run that ends, however, frees it.
    taken_ = UniqueHandle(::CreateMutexW(nullptr, FALSE, name.c_str()));
    // CreateMutexW succeeds even when the name exists and tells so only through the last error,
    // which must be read before another call changes it. The mutex is never waited on: its
    // existence is the claim.
    const DWORD error = ::GetLastError();
    if (!taken_) throw DestinationRefused("The destination folder cannot be locked: " + Win32Message(error));
    // The throw destroys taken_ and closes this handle, but the name stays taken through the other
    // run's handle.
    if (error == ERROR_ALREADY_EXISTS) throw DestinationRefused(kDestinationBusy);
}

void Win32DestinationHold::Gone() const {
    const auto root = FromWide(root_).value_or("?:");
    throw FileError(root.substr(0, 2) + " is no longer the disk the run started on; it was taken out or replaced",
                    FailureScope::Card);
}

void Win32DestinationHold::Verify() {
    BY_HANDLE_FILE_INFORMATION info{};
    // The letter is looked up anew, so a swapped disk shows as another serial. The held handle
    // must still answer as well; a matching serial alone is not enough.
    const auto serial = VolumeSerial(root_);
    if (!serial || *serial != serial_ || !::GetFileInformationByHandle(folder_.Get(), &info) ||
        info.dwVolumeSerialNumber != serial_) {
        Gone();
    }
}

std::vector<std::string> Win32DestinationHold::NamesOf(const std::string& path) const {
    auto names = NamesBelow(path, folderText_);
    if (!names) {
        throw FileError("The path " + path + " is no plain path inside the destination folder " + folderText_,
                        FailureScope::Card);
    }
    return std::move(*names);
}

void Win32DestinationHold::CheckWay(const std::vector<std::string>& names, std::size_t count) const {
    // Starts with the first name below the held folder, so a count of 0 checks nothing.
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string text = Joined(folderText_, names, i);
        // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target, without which
        // the attribute test below would not see it; FILE_FLAG_BACKUP_SEMANTICS is what lets
        // CreateFileW open a folder.
        UniqueHandle handle(::CreateFileW(
            WideOrThrow(text).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!handle || !::GetFileInformationByHandle(handle.Get(), &info)) {
            throw CardError("Cannot open", text, ::GetLastError(), FailureScope::Card);
        }
        // Tested before the folder bit, since a junction carries that bit as well.
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) throw DestinationRefused(FolderIsALink(text));
        if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) throw DestinationRefused(NotAFolder(text));
        if (info.dwVolumeSerialNumber != serial_) throw DestinationRefused(FolderOnAnotherDisk(text));
    }
}

FolderListing Win32DestinationHold::ListFolder(const std::string& folder) {
    const bool held = WithTrailingBackslash(folder) == folderText_;
    const auto names = held ? std::vector<std::string>{} : NamesOf(folder);
    CheckWay(names, names.size());
    try {
        return Win32FileSystemObject(api_).GetFolder(held ? folderText_ : folder)->List();
    } catch (const ScriptingError& error) {
        throw FileError(error.what(), FailureScope::Card);
    }
}

void Win32DestinationHold::MakeFolder(const std::string& folder) {
    const auto names = NamesOf(folder);
    // The last name need not exist yet, so only its parents are checked: for A\B that is A alone.
    CheckWay(names, names.size() - 1);
    if (!::CreateDirectoryW(WideOrThrow(folder).c_str(), nullptr)) {
        const DWORD error = ::GetLastError();
        // ERROR_ALREADY_EXISTS is also given when a file has the name; the check below then
        // refuses it.
        if (error != ERROR_ALREADY_EXISTS) throw CardError("Cannot make the folder", folder, error, FailureScope::Card);
    }
    // One that was there already must be a folder of the card's own.
    CheckWay(names, names.size());
}

bool Win32DestinationHold::RemoveEmptyFolder(const std::string& folder) {
    const auto names = NamesOf(folder);
    // The folder itself is included, so a link is refused with an exception rather than removed. A
    // folder that still has entries makes RemoveDirectoryW fail, which gives false.
    CheckWay(names, names.size());
    return ::RemoveDirectoryW(WideOrThrow(folder).c_str());
}

std::unique_ptr<ByteFile> Win32DestinationHold::CreateTemporaryBeside(const std::string& beside) {
    const auto names = NamesOf(beside);
    CheckWay(names, names.size() - 1);
    return api_.CreateTemporaryBeside(beside);
}

// Unlike RemoveFile, gives no reason for a failure: standard exceptions from the checks end as
// false, just like a failed delete.
bool Win32DestinationHold::DeleteFileA(const std::string& path) {
    try {
        const auto names = NamesOf(path);
        CheckWay(names, names.size() - 1);
        return ::DeleteFileW(WideOrThrow(path).c_str());
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<ByteFile> Win32DestinationHold::OpenFile(const std::string& path) {
    const auto names = NamesOf(path);
    CheckWay(names, names.size() - 1);
    try {
        return api_.OpenForReading(path);
    } catch (const FileError& error) {
        // An error from the api is narrowed to this one file with its cause kept; exceptions from
        // the checks above pass through unchanged.
        throw FileError(error.what(), FailureScope::CardFile, error.cause);
    }
}

bool Win32DestinationHold::RemoveFile(const std::string& path) {
    const auto names = NamesOf(path);
    CheckWay(names, names.size() - 1);
    if (::DeleteFileW(WideOrThrow(path).c_str())) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return false;
    throw CardError("Cannot delete", path, error, FailureScope::Card);
}

void Win32DestinationHold::PutInPlace(const std::string& from, const std::string& to) {
    const auto names = NamesOf(to);
    CheckWay(names, names.size() - 1);
    const auto temporary = NamesOf(from);
    CheckWay(temporary, temporary.size() - 1);
    // No MOVEFILE_REPLACE_EXISTING: a file put there meanwhile is not the run's to replace.
    if (::MoveFileExW(WideOrThrow(from).c_str(), WideOrThrow(to).c_str(), MOVEFILE_WRITE_THROUGH)) return;
    const DWORD error = ::GetLastError();
    // Windows may answer ERROR_ACCESS_DENIED when a folder has the target name, so the name is
    // looked up. If nothing is there, the saved error goes on to the cases below.
    if (NameExists(error) || error == ERROR_ACCESS_DENIED) {
        const DWORD attributes = ::GetFileAttributesW(WideOrThrow(to).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            throw FileError("The name is taken on the card: " + to, FailureScope::CardFile, FailureCause::NameTaken);
    }
    // The copy's bytes are on the card: what is full is the folder's table of entries (a FAT16 root).
    if (error == ERROR_CANNOT_MAKE) {
        throw FileError("The folder " + to.substr(0, to.find_last_of('\\')) + " on the card can take no more files",
                        FailureScope::Card, FailureCause::FolderFull);
    }
    // The scope follows the code: ERROR_FILENAME_EXCED_RANGE concerns this file, ERROR_DISK_FULL
    // the whole card.
    throw CardError("Cannot put the copy in place as", to, error, CardScopeOf(error));
}

void Win32DestinationHold::FlushToDisk(const std::string& lastCopy) {
    // Each copy was flushed before its rename, and the rename was written
    // through; the last copy is flushed once more for the entries around it.
    if (lastCopy.empty()) return;
    const auto wide = ToWidePath(lastCopy);
    if (!wide) return;
    // FlushFileBuffers needs a handle with write access, though nothing is written here.
    UniqueHandle file(::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        // Replaced or deleted since: nothing of it is left to flush.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
        throw CardError("Cannot write the cached data of", lastCopy, error, FailureScope::Card);
    }
    if (!::FlushFileBuffers(file.Get()))
        throw CardError("Cannot write the cached data of", lastCopy, ::GetLastError(), FailureScope::Card);
}

}  // namespace velbrook
