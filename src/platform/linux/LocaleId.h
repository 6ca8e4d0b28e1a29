#pragma once

#include <cstdint>
#include <string>

namespace velbrook {

// The Windows locale number for a POSIX locale name such as "ja_JP.UTF-8";
// 1033 (English, United States) for names the table does not know.
std::uint32_t LocaleIdFromName(const std::string& name);

// The user's locale: LC_ALL, else LC_CTYPE, else LANG.
std::string UserLocaleName();

}  // namespace velbrook
