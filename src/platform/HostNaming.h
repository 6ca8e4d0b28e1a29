#pragma once

namespace velbrook {

// How the host names a shortcut file, the program's own file and the installer's menu entry.
#ifdef _WIN32
constexpr const char* kShortcutSuffix = ".lnk";
constexpr const char* kProgramExtension = ".exe";
// The installer's Start-menu entry, below a Programs folder.
constexpr const char* kInstallerMenuEntry = "Velbrook\\Velbrook.lnk";
// Windows's portable-device layer is not used yet.
constexpr const char* kPhonesNotListed = "Phones and other MTP players are not supported on Windows yet.";
#else
// A desktop entry; the program file has no extension.
constexpr const char* kShortcutSuffix = ".desktop";
constexpr const char* kProgramExtension = "";
// The package's menu entry is the system's file, apart from the user's own shortcut.
constexpr const char* kInstallerMenuEntry = "";
constexpr const char* kPhonesNotListed = nullptr;
#endif

}  // namespace velbrook
