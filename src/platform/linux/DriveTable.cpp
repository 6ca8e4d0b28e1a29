/*
 * Gives drive letters to host folders and translates paths between the two forms. Build reads the
 * mount list and the user's drive file, then hands out letters by rank: held drives, pinned lines,
 * C: for the root, disks that had a letter in the previous table, and last new removable disks.
 * The set of taken letters carries that ranking from step to step, so the steps cannot be
 * reordered freely. The finished table is sorted by letter, and ToHost and ToText search it in
 * opposite directions.
 */
#include "platform/linux/DriveTable.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "common/LetterCase.h"
#include "platform/WindowsApi.h"

namespace velbrook {

namespace fs = std::filesystem;

namespace {

// The device number tells one disk from another at the same folder, and is also the disk's name
// under dev/block in sysfs.
struct Mount {
    std::string device;  // "major:minor"
    std::string mountPoint;
    std::string type;  // the file system's type, as "vfat" or "proc"
};

// File systems the kernel mounts for itself; they hold no user files.
bool IsKernelType(const std::string& type) {
    static const std::set<std::string> types = {"proc",        "sysfs",   "devtmpfs", "cgroup",    "cgroup2",
                                                "securityfs",  "debugfs", "tracefs",  "pstore",    "bpf",
                                                "configfs",    "fusectl", "mqueue",   "hugetlbfs", "devpts",
                                                "binfmt_misc", "autofs",  "efivarfs", "nsfs"};
    return types.contains(type);
}

char Upper(char c) { return static_cast<char>(UpperCase(static_cast<unsigned char>(c))); }

// mountinfo writes space, tab, newline and backslash as octal escapes.
std::string Unescape(const std::string& field) {
    // "/media/My\040Card" becomes "/media/My Card", as octal 040 is 32, a space. Each escape is
    // skipped once decoded, so "\134040" gives a backslash followed by a plain "040" and is not
    // decoded twice.
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal =
            field[i] == '\\' && i + 3 < field.size() &&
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

// The visible mount at a folder: the last one listed there.
const Mount* MountAt(const std::vector<Mount>& mounts, const std::string& folder) {
    // The result points into `mounts`, so the vector must not change while it is in use.
    const Mount* found = nullptr;
    for (const auto& mount : mounts) {
        if (mount.mountPoint == folder) found = &mount;
    }
    return found;
}

// From "36 25 8:17 / /media/CARD rw shared:1 - vfat /dev/sdb1 rw" this takes device 8:17, folder
// /media/CARD and type vfat. Lines with fewer than five fields are skipped, and a file that cannot
// be opened gives an empty list.
std::vector<Mount> ReadMounts(const std::string& path) {
    std::vector<Mount> mounts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field, type;
        if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
        // Optional fields end at a lone "-"; the file system's type follows.
        while (fields >> field && field != "-") {
        }
        fields >> type;
        mounts.push_back({device, Unescape(mountPoint), type});
    }
    return mounts;
}

// A file that is missing or unreadable gives an empty string, which matches none of the values the
// callers compare with.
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
    // The link leads to the device's own folder in sysfs. A mount with no block device behind it
    // has no such link and so is not removable.
    fs::path node = fs::canonical(link, error);
    if (error) return false;
    // The removable flag belongs to the whole disk, so for a partition such as sdb1 the question
    // goes to its parent, sdb.
    if (fs::exists(node / "partition")) node = node.parent_path();
    if (ReadFirstLine(node / "removable") == "1") return true;
    return node.filename().string().starts_with("mmcblk") && ReadFirstLine(node / "device" / "type") == "SD";
}

constexpr const char* kRemovableFolder = "removable-folder";

// With needsMount set, the pin gives a drive only while a disk is mounted at its folder; without
// it, the folder alone is enough.
struct PinType {
    unsigned type;
    bool needsMount;
};

std::optional<PinType> ParseType(const std::string& name) {
    static const std::map<std::string, PinType> types = {
        {"removable", {DRIVE_REMOVABLE, true}}, {kRemovableFolder, {DRIVE_REMOVABLE, false}},
        {"fixed", {DRIVE_FIXED, false}},        {"remote", {DRIVE_REMOTE, false}},
        {"cdrom", {DRIVE_CDROM, false}},        {"ramdisk", {DRIVE_RAMDISK, false}},
    };
    std::string lower = name;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto found = types.find(lower);
    if (found == types.end()) return std::nullopt;
    return found->second;
}

struct PinnedLine {
    Drive drive;
    bool needsMount;
    int number;
};

// Roots are compared with mount points as exact text, so "/media/CARD/" must lose its slash to
// match "/media/CARD". The root "/" is kept whole.
std::string NormalHostFolder(const std::string& path) {
    std::string folder = fs::path(path).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Bad lines are warned about and skipped, so one mistake does not cost the user the other pins.
// The line number is kept for the warning Build may give later.
std::vector<PinnedLine> ReadPinned(const std::string& driveFile, std::ostream& warnings) {
    std::vector<PinnedLine> pinned;
    if (driveFile.empty()) return pinned;
    std::ifstream in(driveFile);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        // Only a line that starts with "#" is a comment: a folder may hold one ("Mix #2").
        if (first == std::string::npos || line[first] == '#') continue;
        const auto last = line.find_last_not_of(" \t\r");
        const std::string body = line.substr(first, last - first + 1);
        // Splitting at the first and the last blank lets the folder hold spaces: "E:
        // /media/alice/My Card removable" gives "E:", "/media/alice/My Card" and "removable".
        const auto letterEnd = body.find_first_of(" \t");
        const auto typeStart = body.find_last_of(" \t");
        std::optional<PinType> type;
        std::string letter, folder;
        // With a single blank, as in "E: removable", both positions are the same; type then stays
        // empty and the line is rejected below.
        if (letterEnd != std::string::npos && typeStart > letterEnd) {
            letter = body.substr(0, letterEnd);
            type = ParseType(body.substr(typeStart + 1));
            const std::string middle = body.substr(letterEnd, typeStart - letterEnd);
            const auto a = middle.find_first_not_of(" \t");
            if (a != std::string::npos) folder = middle.substr(a, middle.find_last_not_of(" \t") - a + 1);
        }
        const bool letterOk =
            letter.size() == 2 && std::isalpha(static_cast<unsigned char>(letter[0])) && letter[1] == ':';
        if (!letterOk || !type || folder.empty() || folder[0] != '/') {
            warnings << "velbrook: " << driveFile << ":" << number
                     << ": skipped; expected a line such as 'E: /media/alice/CARD removable'\n";
            continue;
        }
        const char upper = Upper(letter[0]);
        // The first line for a letter wins. Letters are compared in upper case, so "e:" and "E:"
        // are the same pin.
        if (std::any_of(pinned.begin(), pinned.end(), [&](const PinnedLine& p) { return p.drive.letter == upper; })) {
            warnings << "velbrook: " << driveFile << ":" << number << ": skipped; " << upper << ": is pinned twice\n";
            continue;
        }
        // The device stays empty here; Build fills it in for pins that need a mounted disk.
        pinned.push_back({{upper, NormalHostFolder(folder), type->type, {}, true}, type->needsMount, number});
    }
    return pinned;
}

// The slash test keeps /media/CARD2 from counting as under /media/CARD. The index is in range
// because an equal path has already been answered. The root "/" needs its own case, as its slash
// is already part of the prefix.
bool IsUnder(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.starts_with(root) && path[root.size()] == '/');
}

}  // namespace

namespace {

const Drive* FindLetter(const std::vector<Drive>& drives, char letter) {
    const auto found = std::find_if(drives.begin(), drives.end(), [&](const Drive& d) { return d.letter == letter; });
    return found == drives.end() ? nullptr : &*found;
}

// A drive that was mounted keeps standing only while that same disk is still mounted there.
bool StillMounted(const Drive& drive, const std::vector<Mount>& mounts) {
    // A different disk mounted at the same folder has another device number and does not count.
    const Mount* mount = MountAt(mounts, drive.hostRoot);
    return mount && mount->device == drive.device;
}

}  // namespace

DriveTable DriveTable::Build(const DriveSources& sources, std::ostream& warnings, const DriveTable* previous,
                             const std::vector<Drive>& held) {
    DriveTable table;
    const auto mounts = ReadMounts(sources.mountInfo);
    for (const auto& mount : mounts) {
        if (IsKernelType(mount.type)) table.kernelMounts_.insert(mount.mountPoint);
    }

    // A: and B: are kept from being handed out automatically; a line in the drive file can still
    // pin them.
    std::set<char> taken = {'A', 'B'};
    for (const auto& drive : held) taken.insert(drive.letter);
    for (auto& line : ReadPinned(sources.driveFile, warnings)) {
        // The letter is reserved before the mount is looked for, so a card that is not inserted
        // yet keeps its letter from going to another disk.
        taken.insert(line.drive.letter);
        // A held drive outranks a pin for the same letter, which also keeps the letter from being
        // listed twice.
        if (FindLetter(held, line.drive.letter)) continue;
        if (line.needsMount) {
            const Mount* mount = MountAt(mounts, line.drive.hostRoot);
            if (!mount) {
                warnings << "velbrook: " << sources.driveFile << ":" << line.number << ": " << line.drive.letter
                         << ": has no disk mounted at " << line.drive.hostRoot
                         << " yet; to use a plain folder as a card, give it the type '" << kRemovableFolder << "'\n";
                continue;
            }
            line.drive.device = mount->device;
        }
        table.drives_.push_back(line.drive);
    }
    for (const auto& drive : held) {
        // A held drive without a device is a plain folder and stays. One whose disk has gone is
        // left out, yet its letter remains taken, so no other disk appears under it in this table.
        if (drive.device.empty() || StillMounted(drive, mounts)) table.drives_.push_back(drive);
    }
    if (!taken.contains('C')) table.drives_.push_back({'C', "/", DRIVE_FIXED, {}, false});
    taken.insert('C');

    std::vector<const Mount*> removable;
    std::set<std::string> devicesSeen;
    for (const auto& mount : mounts) {
        // A disk mounted in several folders is considered once, at its first listing, and a mount
        // covered by a later one at the same folder is left out.
        if (IsRemovableDevice(sources.sysRoot, mount.device) && devicesSeen.insert(mount.device).second &&
            MountAt(mounts, mount.mountPoint) == &mount) {
            removable.push_back(&mount);
        }
    }
    // Sorting by folder makes the letters of new disks independent of the order in which they were
    // mounted.
    std::sort(removable.begin(), removable.end(),
              [](const Mount* a, const Mount* b) { return a->mountPoint < b->mountPoint; });
    const auto lettered = [&](const std::string& folder) {
        return std::any_of(table.drives_.begin(), table.drives_.end(),
                           [&](const Drive& d) { return d.hostRoot == folder; });
    };
    // Disks that were mounted before keep their letters; only then do new ones take free letters.
    std::vector<const Mount*> fresh;
    for (const Mount* mount : removable) {
        // A folder that a pinned or held drive already stands for does not get a second letter.
        if (lettered(mount->mountPoint)) continue;
        const Drive* before = nullptr;
        if (previous) {
            for (const auto& drive : previous->drives_) {
                // Folder and device must both match, so another stick mounted at the same folder
                // counts as new. A card that was F: stays F: even when E: has since become free.
                if (!drive.pinned && drive.hostRoot == mount->mountPoint && drive.device == mount->device)
                    before = &drive;
            }
        }
        if (before && !taken.contains(before->letter)) {
            taken.insert(before->letter);
            table.drives_.push_back(*before);
        } else {
            fresh.push_back(mount);
        }
    }
    for (const Mount* mount : fresh) {
        // With D: pinned and E: held, the first new disk gets F:. Once Z: is taken, the remaining
        // disks get no letter.
        char letter = 'D';
        while (letter <= 'Z' && taken.contains(letter)) ++letter;
        if (letter > 'Z') break;
        taken.insert(letter);
        table.drives_.push_back({letter, mount->mountPoint, DRIVE_REMOVABLE, mount->device, false});
    }
    // ToText relies on this order: of two drives with the same root, it picks the lower letter.
    std::sort(table.drives_.begin(), table.drives_.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return table;
}

const Drive* DriveTable::RootedAt(const std::string& hostPath) const {
    const auto found =
        std::find_if(drives_.begin(), drives_.end(), [&](const Drive& d) { return d.hostRoot == hostPath; });
    return found == drives_.end() ? nullptr : &*found;
}

const Drive* DriveTable::Find(char letter) const {
    const char upper = Upper(letter);
    const auto found = std::find_if(drives_.begin(), drives_.end(), [&](const Drive& d) { return d.letter == upper; });
    return found == drives_.end() ? nullptr : &*found;
}

std::optional<std::string> DriveTable::ToHost(const std::string& text) const {
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    // "E:song.mp3", with no separator after the colon, is refused, as it names no place from the
    // drive's root.
    if (text.size() > 2 && text[2] != '\\' && text[2] != '/') return std::nullopt;
    const Drive* drive = Find(text[0]);
    if (!drive) return std::nullopt;
    // Resolve "." and ".." by the text alone, never above the drive's root.
    std::vector<std::string> parts;
    // Starting at the separator after the colon makes the first part empty, and empty parts are
    // dropped, as are those from doubled separators. With E: at /media/CARD,
    // "E:\Music\..\..\a.mp3" drops Music, ignores the second "..", and gives /media/CARD/a.mp3.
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
        // A root of "/" already ends in a slash, so "C:\home" gives "/home" and not "//home".
        if (host.back() != '/') host += '/';
        host += part;
    }
    // A closing separator is kept, so "E:\Music\" ends in a slash, but a bare "E:\" gives the root
    // as it is stored.
    if (text.size() > 3 && (text.back() == '\\' || text.back() == '/') && host.back() != '/') host += '/';
    return host;
}

std::optional<std::string> DriveTable::ToText(const std::string& hostPath) const {
    const Drive* best = nullptr;
    for (const auto& drive : drives_) {
        // The longest matching root wins: /media/CARD/a.mp3 lies under both C: at "/" and E: at
        // /media/CARD, and becomes "E:\a.mp3".
        if (IsUnder(hostPath, drive.hostRoot) && (!best || drive.hostRoot.size() > best->hostRoot.size())) {
            best = &drive;
        }
    }
    if (!best) return std::nullopt;
    std::string rest = hostPath.substr(best->hostRoot == "/" ? 1 : best->hostRoot.size());
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    // A host name may hold a backslash, but in the text form it would read as a separator and
    // ToHost would lead elsewhere, so such a path has no text.
    if (rest.find('\\') != std::string::npos) return std::nullopt;
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string{best->letter, ':', '\\'} + rest;
}

}  // namespace velbrook
