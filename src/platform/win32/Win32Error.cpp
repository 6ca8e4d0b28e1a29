#include "platform/win32/Win32Error.h"

#include <cerrno>

#include "platform/win32/WideText.h"

namespace velbrook {

int ErrnoFromWin32(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILE_TOO_LARGE: return EFBIG;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY: return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_NOT_READY:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_INVALID_DRIVE:
        case ERROR_DEVICE_REMOVED: return ENODEV;
        case ERROR_NO_UNICODE_TRANSLATION: return EILSEQ;
        default: return EIO;
    }
}

bool IsPerFileDestinationError(int error) {
    // A full disk is no one file's fault: the room check had found room for it.
    return error == EFBIG || error == EINVAL || error == ENAMETOOLONG || error == EILSEQ || error == EEXIST;
}

std::string Win32Message(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    const auto narrow = FromWide(text);
    return narrow && !narrow->empty() ? *narrow : "Windows error " + std::to_string(error);
}

void ThrowWin32(const std::string& what, const std::string& path, DWORD error, bool perFile, bool onSource) {
    throw FileError(what + " " + path + ": " + Win32Message(error), ErrnoFromWin32(error), perFile, onSource);
}

}  // namespace velbrook
