#pragma once

#include <optional>
#include <string>

namespace velbrook {

// Strict conversion at the boundary to the wide Windows functions: a text
// that is not valid UTF-8, or a name that is not valid UTF-16, has no
// counterpart and is never mangled into one.
std::optional<std::wstring> ToWide(const std::string& text);
std::optional<std::string> FromWide(const std::wstring& text);

}  // namespace velbrook
