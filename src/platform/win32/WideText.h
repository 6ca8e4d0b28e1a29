#pragma once

#include <optional>
#include <string>

namespace velbrook {

// Strict conversion at the boundary to the wide Windows functions: a text
// that is not valid UTF-8, or a name that is not valid UTF-16, has no
// counterpart and is never mangled into one.
std::optional<std::wstring> ToWide(const std::string& text);
std::optional<std::string> FromWide(const std::wstring& text);

// A path text as the wide path the file functions take: an absolute path
// too long for the classic limit gets the \\?\ form (\\?\UNC\ for a
// network path), which stock Windows needs beyond 260 characters.
std::optional<std::wstring> ToWidePath(const std::string& path);
std::wstring WithLongPathPrefix(std::wstring path);

}  // namespace velbrook
