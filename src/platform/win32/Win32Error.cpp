/*
 * Turns Windows error codes into FileError values and readable text. SourceError and CardError
 * build the exception but leave throwing to the caller; the small predicates sort codes into
 * groups that decide scope and cause. Since the code is passed in, callers must fetch it before
 * another system call replaces it.
 */
#include "platform/win32/Win32Error.h"

#include "platform/win32/WideText.h"

namespace velbrook {

namespace {

std::string Message(const std::string& what, const std::string& path, DWORD error) {
    return what + " " + path + ": " + Win32Message(error);
}

bool MeansDiskGone(DWORD error) {
    switch (error) {
        case ERROR_NOT_READY:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_INVALID_DRIVE:
        case ERROR_DEVICE_REMOVED: return true;
        default: return false;
    }
}

// Errors that say what is wrong with one file, not with the disk's reading of it.
bool ConcernsTheFile(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_HANDLE_EOF:
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_FILE_TOO_LARGE:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_NO_UNICODE_TRANSLATION: return true;
        // Name errors are delegated so that this list and CardScopeOf agree on them.
        default: return RefusesTheName(error) || NameExists(error);
    }
}

}  // namespace

FileError SourceError(const std::string& what, const std::string& path, DWORD error) {
    // A lost disk is tested first because it changes the scope. Otherwise ERROR_SHARING_VIOLATION
    // gives SourceFile with Other, and ERROR_CRC, which is on no list here, gives SourceFile with
    // ReadError.
    if (MeansDiskGone(error)) return FileError(Message(what, path, error), FailureScope::SourceDisk);
    return FileError(Message(what, path, error), FailureScope::SourceFile,
                     ConcernsTheFile(error) ? FailureCause::Other : FailureCause::ReadError);
}

FileError CardError(const std::string& what, const std::string& path, DWORD error, FailureScope scope) {
    return FileError(Message(what, path, error), scope,
                     NameExists(error) ? FailureCause::NameTaken : FailureCause::Other);
}

FailureScope CardScopeOf(DWORD error) {
    const bool onlyThisFile = error == ERROR_FILE_TOO_LARGE || error == ERROR_FILENAME_EXCED_RANGE ||
                              error == ERROR_NO_UNICODE_TRANSLATION || RefusesTheName(error) || NameExists(error);
    return onlyThisFile ? FailureScope::CardFile : FailureScope::Card;
}

bool RefusesTheName(DWORD error) {
    return error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME || error == ERROR_DIRECTORY;
}

bool NameExists(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

std::string Win32Message(DWORD error) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores the address of its own buffer in this
    // pointer, hence the cast, and LocalFree must release it. Inserts are ignored because no
    // arguments are supplied.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    const auto narrow = FromWide(text);
    // A code without system text, or with text that cannot be converted, still yields a message of
    // the form "Windows error 99999".
    return narrow && !narrow->empty() ? *narrow : "Windows error " + std::to_string(error);
}

}  // namespace velbrook
