/*
 * Converts between UTF-8 and UTF-16 and readies long paths for Windows. Both conversions ask for
 * the size first, then fill a string of that size; ToWidePath converts and then adds the prefix
 * where it is needed.
 */
#include "platform/win32/WideText.h"

#include <climits>

#include "platform/win32/Win32Headers.h"

namespace velbrook {

std::optional<std::wstring> ToWide(const std::string& text) {
    // Answered here because the system call treats a length of 0 as an error.
    if (text.empty()) return std::wstring{};
    if (text.size() > INT_MAX) return std::nullopt;
    const int size = static_cast<int>(text.size());
    // With an explicit length, no final null is counted.
    const int wide = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, result.data(), wide);
    return result;
}

std::optional<std::string> FromWide(const std::wstring& text) {
    if (text.empty()) return std::string{};
    if (text.size() > INT_MAX) return std::nullopt;
    const int size = static_cast<int>(text.size());
    const int narrow =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (narrow <= 0) return std::nullopt;
    std::string result(static_cast<std::size_t>(narrow), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, result.data(), narrow, nullptr, nullptr);
    return result;
}

std::wstring WithLongPathPrefix(std::wstring path) {
    // Directories are held to 248 characters, files to 260 with the final null.
    constexpr std::size_t kClassicLimit = 248;
    // A path that already has a device or long prefix must not get a second one.
    if (path.size() < kClassicLimit || path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
    // The long form takes the path as it is: no "/" or "." or ".." is resolved any more.
    if (path.find(L'/') != std::wstring::npos || path.find(L"\\.\\") != std::wstring::npos ||
        path.find(L"\\..\\") != std::wstring::npos || path.ends_with(L"\\.") || path.ends_with(L"\\..")) {
        return path;
    }
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    if (drive) return L"\\\\?\\" + path;
    // The two leading backslashes give way to the prefix: \\server\share becomes
    // \\?\UNC\server\share. A relative path falls through unchanged, as the long form needs a full
    // one.
    if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    return path;
}

std::optional<std::wstring> ToWidePath(const std::string& path) {
    auto wide = ToWide(path);
    if (!wide) return std::nullopt;
    return WithLongPathPrefix(std::move(*wide));
}

}  // namespace velbrook
