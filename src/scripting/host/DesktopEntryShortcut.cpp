/*
 * Gathers a shortcut's target and icon as path texts and writes them out as a desktop entry when
 * save() is called. Only then are the paths turned into host paths, so one that has no host form
 * is reported by save() and not by the setters.
 */
#include "scripting/host/DesktopEntryShortcut.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace velbrook {

namespace {

// The escapes every string value of a desktop entry takes.
std::string EscapeValue(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// One Exec argument: quoted, with the characters the quoting reserves
// escaped, and % doubled so it is never read as a field code.
std::string ExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A folder named "50%" is written as "50%%".
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

DesktopEntryShortcut::DesktopEntryShortcut(const PathMap& paths, std::string path, std::string name)
    : paths_(paths), path_(std::move(path)), name_(std::move(name)) {}

std::string DesktopEntryShortcut::EntryText(const std::string& name, const std::string& hostTarget,
                                            const std::string& hostIcon) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EscapeValue(name) + "\n";
    text += "Comment=Fill a music player's card with songs drawn at random\n";
    // Two layers of escaping, the argument's first: the $ in /a$b becomes \$, and the value's
    // layer then doubles that backslash to \\$. A reader undoes them in the opposite order, so
    // they must not be swapped.
    text += "Exec=" + EscapeValue(ExecArgument(hostTarget)) + "\n";
    text += "Icon=" + EscapeValue(hostIcon) + "\n";
    text += "Terminal=false\nCategories=AudioVideo;Audio;\n";
    return text;
}

void DesktopEntryShortcut::save() {
    const auto file = paths_.ToHost(path_);
    const auto target = paths_.ToHost(target_);
    const auto icon = paths_.ToHost(icon_);
    if (!file || !target || !icon) throw ScriptingError("Cannot save the shortcut " + path_);
    // The error is not looked at: if the folder is still missing, the file cannot be opened and
    // the stream check below throws.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(*file).parent_path(), error);
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out << EntryText(name_, *target, *icon);
    // Closing flushes the buffered text, so a full disk shows in the stream's state before it is
    // tested.
    out.close();
    if (!out) throw ScriptingError("Cannot save the shortcut " + path_);
    // Desktops start only entries marked executable.
    ::chmod(file->c_str(), 0755);
}

}  // namespace velbrook
