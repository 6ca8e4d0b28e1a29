#pragma once

namespace velbrook {

// How the host names a shortcut file and the program's own file.
#ifdef _WIN32
constexpr const char* kShortcutSuffix = ".lnk";
constexpr const char* kProgramExtension = ".exe";
#else
// A desktop entry; the program file has no extension.
constexpr const char* kShortcutSuffix = ".desktop";
constexpr const char* kProgramExtension = "";
#endif

}  // namespace velbrook
