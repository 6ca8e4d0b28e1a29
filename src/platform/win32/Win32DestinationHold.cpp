#include "platform/win32/Win32DestinationHold.h"

#include <cerrno>
#include <optional>

#include "platform/DestinationTexts.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"

namespace velbrook {

namespace {

std::optional<DWORD> VolumeSerial(const std::wstring& root) {
    DWORD serial = 0;
    if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return std::nullopt;
    return serial;
}

}  // namespace

Win32DestinationHold::Win32DestinationHold(const std::string& folder) {
    const auto wide = ToWide(folder);
    if (!wide || wide->size() < 2 || (*wide)[1] != L':') throw DestinationRefused(kDestinationMissing);
    root_ = wide->substr(0, 2) + L"\\";
    // Without FILE_SHARE_DELETE nobody renames or removes the folder while it is held.
    folder_ = UniqueHandle(::CreateFileW(wide->c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    const auto serial = VolumeSerial(root_);
    if (!folder_ || !::GetFileInformationByHandle(folder_.Get(), &info) || !serial) {
        throw DestinationRefused(kDestinationMissing);
    }
    // A junction inside the card may lead to a folder on another disk.
    if (info.dwVolumeSerialNumber != *serial) throw DestinationRefused(kDestinationOffTheDisk);
    serial_ = *serial;
    const std::wstring name = L"Local\\Velbrook-" + std::to_wstring(serial_) + L"-" +
                              std::to_wstring(info.nFileIndexHigh) + L"-" + std::to_wstring(info.nFileIndexLow);
    // The object lives as long as a handle to it: a run that ends, however, frees it.
    taken_ = UniqueHandle(::CreateMutexW(nullptr, FALSE, name.c_str()));
    const DWORD error = ::GetLastError();
    if (!taken_) throw DestinationRefused("The destination folder cannot be locked: " + Win32Message(error));
    if (error == ERROR_ALREADY_EXISTS) throw DestinationRefused(kDestinationBusy);
}

void Win32DestinationHold::Gone() const {
    const auto root = FromWide(root_).value_or("?:");
    throw FileError(root.substr(0, 2) + " is no longer the disk the run started on; it was taken out or replaced",
                    ENODEV, false);
}

void Win32DestinationHold::Verify() {
    BY_HANDLE_FILE_INFORMATION info{};
    const auto serial = VolumeSerial(root_);
    if (!serial || *serial != serial_ || !::GetFileInformationByHandle(folder_.Get(), &info) ||
        info.dwVolumeSerialNumber != serial_) {
        Gone();
    }
}

void Win32DestinationHold::FlushToDisk(const std::string& lastCopy) {
    // Each copy was flushed before its rename, and the rename was written
    // through; the last copy is flushed once more for the entries around it.
    if (lastCopy.empty()) return;
    const auto wide = ToWide(lastCopy);
    if (!wide) return;
    UniqueHandle file(::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        // Replaced or deleted since: nothing of it is left to flush.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
        ThrowWin32("Cannot write the cached data of", lastCopy, error, false);
    }
    if (!::FlushFileBuffers(file.Get()))
        ThrowWin32("Cannot write the cached data of", lastCopy, ::GetLastError(), false);
}

}  // namespace velbrook
