/*
 * Writes a desktop entry that starts a program, and puts the program's icons where menus look for
 * them. The work happens in save: it maps both paths to the host, refuses a target the Exec line
 * cannot carry, installs icons if none are found, then writes the text from EntryText and marks
 * the file executable. The checks come before the first write, so a refused target leaves the disk
 * as it was. EntryText touches no file and depends only on its arguments.
 */
#include "platform/linux/DesktopEntryShortcut.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/LetterCase.h"

namespace velbrook {

namespace {

// The escapes every string value of a desktop entry takes.
std::string EscapeValue(const std::string& text) {
    // Without this a newline in a name would end the value and start a new line of the entry.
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
    // EntryText escapes the result again as a string value, so a backslash added here ends up
    // doubled in the file. The path /opt/a$b/100% becomes "/opt/a\$b/100%%" here and
    // "/opt/a\\$b/100%%" in the entry.
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

// A desktop entry holds UTF-8 text, and its Exec line no control character.
bool FitsAnExecLine(std::string_view text) {
    // NextChar moves i forward itself, so the loop has no step of its own.
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextChar(text, i);
        if (c >= kRawByteBase || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Serves both as the entry's Icon value and, with .png added, as the file name searched for and
// copied; the two must agree for the icon to show.
constexpr const char* kIconName = "org.velbrook.Velbrook";

namespace fs = std::filesystem;

// An icon in one size folder is enough. A missing theme folder sets error, which ends the loop and
// counts as no icon.
bool HasThemeIcon(const fs::path& dataDir) {
    std::error_code error;
    for (fs::directory_iterator size(dataDir / "icons/hicolor", error), end; !error && size != end;
         size.increment(error)) {
        if (fs::exists(size->path() / "apps" / (std::string(kIconName) + ".png"))) return true;
    }
    return false;
}

}  // namespace

DesktopEntryShortcut::DesktopEntryShortcut(const PathMap& paths, XdgDirs dirs, std::string path, std::string name)
    : paths_(paths), dirs_(std::move(dirs)), path_(std::move(path)), name_(std::move(name)) {}

void DesktopEntryShortcut::InstallIconsFor(const std::string& hostTarget) const {
    if (HasThemeIcon(dirs_.dataHome)) return;
    for (const auto& dataDir : dirs_.dataDirs) {
        if (HasThemeIcon(dataDir)) return;
    }
    // Not installed where menus look: take the icons that lie beside the
    // program, installed under another prefix or drawn by its build.
    const fs::path folder = fs::path(hostTarget).parent_path();
    // For a program in /opt/app/bin these are /opt/app/share/icons/hicolor, then /opt/icons. The
    // first that holds an icon is used and the other is not tried.
    for (const fs::path& beside : {folder / "../share/icons/hicolor", folder / "../../icons"}) {
        const fs::path icons = beside.lexically_normal();
        std::error_code error;
        bool copied = false;
        for (fs::directory_iterator size(icons, error), end; !error && size != end; size.increment(error)) {
            const fs::path icon = size->path() / "apps" / (std::string(kIconName) + ".png");
            if (!fs::exists(icon)) continue;
            const fs::path into = fs::path(dirs_.dataHome) / "icons/hicolor" / size->path().filename() / "apps";
            // Errors are dropped here because an icon that cannot be copied should not keep the
            // shortcut from being written.
            std::error_code ignored;
            fs::create_directories(into, ignored);
            fs::copy_file(icon, into / icon.filename(), fs::copy_options::overwrite_existing, ignored);
            copied = true;
        }
        if (copied) return;
    }
}

std::string DesktopEntryShortcut::EntryText(const std::string& name, const std::string& hostTarget) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EscapeValue(name) + "\n";
    text += "Comment=Fill a music player's card with songs drawn at random\n";
    text += "Exec=" + EscapeValue(ExecArgument(hostTarget)) + "\n";
    text += "Icon=" + std::string(kIconName) + "\n";
    text += "Terminal=false\nCategories=AudioVideo;Audio;\n";
    return text;
}

void DesktopEntryShortcut::save() {
    const auto file = paths_.ToHost(path_);
    const auto target = paths_.ToHost(target_);
    if (!file || !target) throw ScriptingError("Cannot save the shortcut " + path_);
    if (!FitsAnExecLine(*target)) {
        throw ScriptingError("Cannot save the shortcut " + path_ +
                             ": the program's path is not UTF-8 or holds a control character, which a desktop entry "
                             "cannot start");
    }
    InstallIconsFor(*target);
    std::error_code error;
    // The error is not looked at: if the folder is missing, opening the file fails and the check
    // after close reports it.
    std::filesystem::create_directories(std::filesystem::path(*file).parent_path(), error);
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out << EntryText(name_, *target);
    // Closing flushes the buffered text, so a full disk shows in the stream's state before it is
    // tested.
    out.close();
    if (!out) throw ScriptingError("Cannot save the shortcut " + path_);
    // Desktops start only entries marked executable.
    ::chmod(file->c_str(), 0755);
}

}  // namespace velbrook
