#include "platform/linux/DriveTable.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/WindowsApi.h"

namespace velbrook {

namespace fs = std::filesystem;

namespace {

struct Mount {
    std::string device;  // "major:minor"
    std::string mountPoint;
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// mountinfo writes space, tab, newline and backslash as octal escapes.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                                       [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<Mount> ReadMounts(const std::string& path) {
    std::vector<Mount> mounts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        if (fields >> id >> parent >> device >> root >> mountPoint) {
            mounts.push_back({device, Unescape(mountPoint)});
        }
    }
    return mounts;
}

std::string ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// What Windows calls removable: USB sticks and card readers report removable=1;
// an SD card in a built-in slot is an mmcblk disk whose device type is SD.
bool IsRemovableDevice(const std::string& sysRoot, const std::string& device) {
    std::error_code error;
    const fs::path link = fs::path(sysRoot) / "dev" / "block" / device;
    fs::path node = fs::canonical(link, error);
    if (error) return false;
    if (fs::exists(node / "partition")) node = node.parent_path();
    if (ReadFirstLine(node / "removable") == "1") return true;
    return node.filename().string().starts_with("mmcblk") && ReadFirstLine(node / "device" / "type") == "SD";
}

std::optional<unsigned> ParseType(const std::string& name) {
    static const std::map<std::string, unsigned> types = {
        {"removable", DRIVE_REMOVABLE}, {"fixed", DRIVE_FIXED},     {"remote", DRIVE_REMOTE},
        {"cdrom", DRIVE_CDROM},         {"ramdisk", DRIVE_RAMDISK},
    };
    const auto found = types.find(name);
    if (found == types.end()) return std::nullopt;
    return found->second;
}

std::string NormalHostFolder(const std::string& path) {
    std::string folder = fs::path(path).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::vector<Drive> ReadPinned(const std::string& driveFile, std::ostream& warnings) {
    std::vector<Drive> pinned;
    if (driveFile.empty()) return pinned;
    std::ifstream in(driveFile);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const auto last = line.find_last_not_of(" \t\r");
        const std::string body = line.substr(first, last - first + 1);
        const auto letterEnd = body.find_first_of(" \t");
        const auto typeStart = body.find_last_of(" \t");
        std::optional<unsigned> type;
        std::string letter, folder;
        if (letterEnd != std::string::npos && typeStart > letterEnd) {
            letter = body.substr(0, letterEnd);
            type = ParseType(body.substr(typeStart + 1));
            const std::string middle = body.substr(letterEnd, typeStart - letterEnd);
            const auto a = middle.find_first_not_of(" \t");
            if (a != std::string::npos) folder = middle.substr(a, middle.find_last_not_of(" \t") - a + 1);
        }
        const bool letterOk = letter.size() == 2 && std::isalpha(static_cast<unsigned char>(letter[0])) && letter[1] == ':';
        if (!letterOk || !type || folder.empty() || folder[0] != '/') {
            warnings << "velbrook: " << driveFile << ":" << number
                     << ": skipped; expected a line such as 'E: /media/alice/CARD removable'\n";
            continue;
        }
        const char upper = Upper(letter[0]);
        if (std::any_of(pinned.begin(), pinned.end(), [&](const Drive& d) { return d.letter == upper; })) {
            warnings << "velbrook: " << driveFile << ":" << number << ": skipped; " << upper << ": is pinned twice\n";
            continue;
        }
        pinned.push_back({upper, NormalHostFolder(folder), *type});
    }
    return pinned;
}

bool IsUnder(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.starts_with(root) && path[root.size()] == '/');
}

}  // namespace

std::string DriveTable::DefaultDriveFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string base = config && *config ? config : std::string(home ? home : "") + "/.config";
    return base + "/velbrook/drives";
}

DriveTable DriveTable::Build(const DriveSources& sources, std::ostream& warnings,
                             const std::set<std::string>& lostMounts) {
    DriveTable table;
    const auto mounts = ReadMounts(sources.mountInfo);
    for (const auto& mount : mounts) table.mountPoints_.insert(mount.mountPoint);

    std::set<char> taken = {'A', 'B'};
    for (const auto& drive : ReadPinned(sources.driveFile, warnings)) {
        taken.insert(drive.letter);
        if (lostMounts.contains(drive.hostRoot) && !table.mountPoints_.contains(drive.hostRoot)) continue;
        table.drives_.push_back(drive);
    }
    if (!taken.contains('C')) table.drives_.push_back({'C', "/", DRIVE_FIXED});
    taken.insert('C');

    std::set<std::string> removableMounts;
    std::set<std::string> devicesSeen;
    for (const auto& mount : mounts) {
        if (IsRemovableDevice(sources.sysRoot, mount.device) && devicesSeen.insert(mount.device).second) {
            removableMounts.insert(mount.mountPoint);
        }
    }
    for (const auto& mountPoint : removableMounts) {
        const bool pinned = std::any_of(table.drives_.begin(), table.drives_.end(),
                                        [&](const Drive& d) { return d.hostRoot == mountPoint; });
        if (pinned) continue;
        char letter = 'D';
        while (letter <= 'Z' && taken.contains(letter)) ++letter;
        if (letter > 'Z') break;
        taken.insert(letter);
        table.drives_.push_back({letter, mountPoint, DRIVE_REMOVABLE});
    }
    std::sort(table.drives_.begin(), table.drives_.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return table;
}

const Drive* DriveTable::Find(char letter) const {
    const char upper = Upper(letter);
    const auto found = std::find_if(drives_.begin(), drives_.end(), [&](const Drive& d) { return d.letter == upper; });
    return found == drives_.end() ? nullptr : &*found;
}

std::optional<std::string> DriveTable::ToHost(const std::string& text) const {
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    if (text.size() > 2 && text[2] != '\\' && text[2] != '/') return std::nullopt;
    const Drive* drive = Find(text[0]);
    if (!drive) return std::nullopt;
    // Resolve "." and ".." by the text alone, never above the drive's root.
    std::vector<std::string> parts;
    std::size_t start = 2;
    while (start <= text.size()) {
        auto end = text.find_first_of("\\/", start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string host = drive->hostRoot;
    for (const auto& part : parts) {
        if (host.back() != '/') host += '/';
        host += part;
    }
    if (text.size() > 3 && (text.back() == '\\' || text.back() == '/') && host.back() != '/') host += '/';
    return host;
}

std::optional<std::string> DriveTable::ToText(const std::string& hostPath) const {
    const Drive* best = nullptr;
    for (const auto& drive : drives_) {
        if (IsUnder(hostPath, drive.hostRoot) && (!best || drive.hostRoot.size() > best->hostRoot.size())) {
            best = &drive;
        }
    }
    if (!best) return std::nullopt;
    std::string rest = hostPath.substr(best->hostRoot == "/" ? 1 : best->hostRoot.size());
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    if (rest.find('\\') != std::string::npos) return std::nullopt;
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string{best->letter, ':', '\\'} + rest;
}

}  // namespace velbrook
