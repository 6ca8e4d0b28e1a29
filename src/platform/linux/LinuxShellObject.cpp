/*
 * Serves registry values, special folders and shortcuts from the user's XDG folders. Folders found
 * on the host pass through AsText, which turns them into drive-letter text and throws
 * ScriptingError when there is no folder or no drive covers it.
 */
#include "platform/linux/LinuxShellObject.h"

#include <filesystem>

#include "common/PathText.h"
#include "platform/linux/DesktopEntryShortcut.h"

namespace velbrook {

namespace {

// The media player's recorded-CD folder has no store on Linux.

}  // namespace

// The hive's path is read from dirs_ because the parameter has been moved from by then, so dirs_
// must stay declared before hive_.
LinuxShellObject::LinuxShellObject(const PathMap& paths, XdgDirs dirs)
    : paths_(paths), dirs_(std::move(dirs)), hive_(dirs_.configHome + "/velbrook/registry") {}

std::string LinuxShellObject::AsText(const std::optional<std::string>& hostFolder, const std::string& what) const {
    const auto text = hostFolder ? paths_.ToText(*hostFolder) : std::nullopt;
    if (!text) throw ScriptingError("No folder for " + what);
    return *text;
}

std::string LinuxShellObject::regread(const std::string& name) {
    // A value written to the hive wins; the music folder answers only while the hive has none.
    if (EqualsIgnoringCase(name, kRecordedCdValue) && !hive_.Has(name)) {
        return AsText(dirs_.UserDir("XDG_MUSIC_DIR", "Music"), name);
    }
    return hive_.Read(name);
}

void LinuxShellObject::regwrite(const std::string& name, const std::string& text) { hive_.Write(name, text); }

std::string LinuxShellObject::specialfolders(std::int16_t folder) {
    switch (folder) {
        case 0:
            return AsText(dirs_.UserDir("XDG_DESKTOP_DIR", "Desktop").value_or(dirs_.home + "/Desktop"), "the desktop");
        case 2: return AsText(dirs_.dataHome + "/applications", "the applications menu");
        // An empty home becomes no folder at all, so that AsText throws instead of converting an
        // empty path.
        case kProfileFolder:
            return AsText(dirs_.home.empty() ? std::nullopt : std::optional<std::string>(dirs_.home),
                          "the home folder");
        default: throw ScriptingError("No special folder " + std::to_string(folder));
    }
}

std::unique_ptr<Shortcut> LinuxShellObject::CreateShortcut(const std::string& path) {
    const std::string name = std::filesystem::path(GetFileName(path)).stem().string();
    return std::make_unique<DesktopEntryShortcut>(paths_, dirs_, path, name);
}

}  // namespace velbrook
