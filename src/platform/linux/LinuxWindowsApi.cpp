/*
 * Answers Windows-style drive, attribute and file calls with Linux system calls. Questions about a
 * drive start in RootDrive, which looks the letter up in the live table; questions about a path
 * start by turning it into a host path, and HostPathOrThrow adds the scope of the failure when no
 * drive covers it. A copy is written to the file from CreateTemporaryBeside and then given its
 * final name by PutInPlace. Labels and UUIDs are found by matching the disk's kernel name against
 * links in a folder.
 */
#include "platform/linux/LinuxWindowsApi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/PathText.h"
#include "platform/linux/FileSystemKind.h"
#include "platform/linux/LinuxByteFile.h"
#include "platform/linux/LinuxDestinationHold.h"
#include "platform/linux/LinuxFailure.h"
#include "platform/linux/LocaleId.h"

namespace velbrook {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kSectorBytes = 512;

std::string ExecutablePath() {
    std::error_code error;
    // With the error code given, a link that cannot be read yields an empty path instead of an
    // exception.
    return fs::read_symlink("/proc/self/exe", error).string();
}

}  // namespace

namespace {

// The process's umask, read without changing it (umask() would, for every thread).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The digits are octal and stoul skips the blank before them: "Umask:", a tab and "0022"
        // give 18, which is 022.
        if (line.starts_with("Umask:")) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    // Used when the status cannot be read or has no such line: it takes write permission from
    // group and others.
    return 022;
}

}  // namespace

LinuxWindowsApi::LinuxWindowsApi(LiveDriveTable& drives) : drives_(drives), umask_(CurrentUmask()) {}

bool LinuxWindowsApi::StillMounted(const Drive& drive) const {
    // A drive with no device number has nothing to compare, so it counts as mounted.
    if (drive.device.empty()) return true;
    // A disk taken out leaves its mount folder on the computer's own disk behind.
    struct stat info {};
    // The folder's device number must still be the one recorded for the drive: a folder on major
    // 8, minor 17 gives "8:17".
    return ::stat(drive.hostRoot.c_str(), &info) == 0 &&
           std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)) == drive.device;
}

const Drive* LinuxWindowsApi::RootDrive(const std::string& root) const {
    // Takes "E:" and "E:\" and nothing longer, so a path to a folder on the drive is no root.
    const bool isRoot = (root.size() == 2 || (root.size() == 3 && root[2] == '\\')) && root[1] == ':';
    // The pointer belongs to the live table. Use it before anything looks at the table again,
    // since a rebuild replaces the drives.
    return isRoot ? drives_.Current().Find(root[0]) : nullptr;
}

unsigned LinuxWindowsApi::GetDriveTypeA(const std::string& root) {
    const Drive* drive = RootDrive(root);
    return drive ? drive->type : DRIVE_NO_ROOT_DIR;
}

bool LinuxWindowsApi::GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) {
    const Drive* drive = RootDrive(root);
    struct statvfs info {};
    if (!drive || !StillMounted(*drive) || ::statvfs(drive->hostRoot.c_str(), &info) != 0) return false;
    // f_bavail counts units of f_frsize; f_bsize stands in where a file system leaves that at
    // zero.
    const auto fragment = static_cast<std::int64_t>(info.f_frsize ? info.f_frsize : info.f_bsize);
    // A cluster is one fragment in whole sectors, at least one. A fragment of 4096 gives 8
    // sectors; one of 256 gives 1, and the free count below is scaled to match: 1000 free
    // fragments * 256 / 512 = 500 clusters.
    const std::int64_t sectors = fragment >= kSectorBytes ? fragment / kSectorBytes : 1;
    const std::int64_t clusterBytes = sectors * kSectorBytes;
    space.bytesPerSector = kSectorBytes;
    space.sectorsPerCluster = sectors;
    space.numberOfFreeClusters = static_cast<std::int64_t>(info.f_bavail) * fragment / clusterBytes;
    return true;
}

std::uint32_t LinuxWindowsApi::GetUserDefaultLCID() { return LocaleIdFromName(UserLocaleName()); }

std::uint32_t LinuxWindowsApi::GetLogicalDrives() {
    std::uint32_t mask = 0;
    // Bit 0 is A, so a drive E sets bit 4, value 16. The shift relies on letters being upper case,
    // A to Z.
    for (const auto& drive : drives_.Current().Drives()) mask |= 1u << (drive.letter - 'A');
    return mask;
}

namespace {

// Names under /dev/disk/by-label write some characters as \xNN.
std::string DecodeLabel(const std::string& name) {
    std::string label;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Both digits must be present and hexadecimal, otherwise the backslash is copied as it
        // stands. "MY\x20CARD" becomes "MY CARD".
        if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            label += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            // Together with the loop's own step this passes the four characters of the escape.
            i += 3;
        } else {
            label += name[i];
        }
    }
    return label;
}

// The kernel's name of a block device ("sdb1"), from its uevent in sysfs.
std::string DeviceName(const std::string& sysRoot, const std::string& device) {
    std::ifstream uevent(sysRoot + "/dev/block/" + device + "/uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        // The value may hold a subfolder of /dev; only its last part is kept, as DiskLinkName
        // compares last parts too.
        if (line.starts_with("DEVNAME=")) return fs::path(line.substr(8)).filename().string();
    }
    return {};
}

}  // namespace

std::string LinuxWindowsApi::DiskLinkName(const Drive& drive, const std::string& folder) const {
    const std::string name = drive.device.empty() ? std::string{} : DeviceName(drives_.Sources().sysRoot, drive.device);
    // This must come before the search: a folder entry that is not a link reads as an empty
    // target, which would equal an empty name.
    if (name.empty()) return {};
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code linkError;
        // The links are usually relative, such as "../../sdb1", so only the last part of the
        // target is compared. The result is the link's own name, still with its escapes.
        if (fs::read_symlink(entry->path(), linkError).filename() == name) return entry->path().filename().string();
    }
    return {};
}

bool LinuxWindowsApi::GetVolumeInformationA(const std::string& root, std::string& label) {
    const Drive* drive = RootDrive(root);
    if (!drive) return false;
    // A disk without a label gives an empty one and still succeeds; only a root that names no
    // drive fails.
    label = DecodeLabel(DiskLinkName(*drive, drives_.Sources().diskByLabel));
    return true;
}

std::string LinuxWindowsApi::VolumeIdentity(const std::string& root) {
    const Drive* drive = RootDrive(root);
    if (!drive) return {};
    const std::string uuid = DiskLinkName(*drive, drives_.Sources().diskByUuid);
    // The UUID is preferred because label and size can be the same on two disks. Without one, a
    // disk labelled MUSIC with 1000000 blocks of 4096 bytes becomes "label:MUSIC;size:4096000000".
    if (!uuid.empty()) return "uuid:" + uuid;
    std::string label;
    GetVolumeInformationA(root, label);
    struct statvfs info {};
    const auto size = ::statvfs(drive->hostRoot.c_str(), &info) == 0
                          ? static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize
                          : std::uint64_t{0};
    return "label:" + label + ";size:" + std::to_string(size);
}

bool LinuxWindowsApi::KeepsWindowsNameRules(const std::string& root) {
    // FAT, exFAT and NTFS, by the kernel's drivers or through FUSE (exfat-fuse,
    // ntfs-3g: a FUSE block device on a card is one of these).
    constexpr std::array<unsigned long, 5> kWindowsTypes = {0x4d44, 0x2011BAB0, 0x5346544e, 0x7366746e, 0x65735546};
    const Drive* drive = RootDrive(root);
    struct statfs info {};
    if (!drive || ::statfs(drive->hostRoot.c_str(), &info) != 0) return false;
    // The type of f_type differs between architectures, so it is cast before it is compared with
    // the constants.
    const auto type = static_cast<unsigned long>(info.f_type);
    return std::find(kWindowsTypes.begin(), kWindowsTypes.end(), type) != kWindowsTypes.end();
}

std::int64_t LinuxWindowsApi::LargestFileBytes(const std::string& root) {
    // The kernel's FAT driver; a FUSE driver does not say which file system it serves.
    constexpr unsigned long kFat = 0x4d44;
    const Drive* drive = RootDrive(root);
    struct statfs info {};
    if (!drive || ::statfs(drive->hostRoot.c_str(), &info) != 0) return 0;
    // Zero means that no limit is known. An unknown root, a failed statfs and other file systems
    // all give it, so callers must not read it as no room.
    return static_cast<unsigned long>(info.f_type) == kFat ? kLargestFatFile : 0;
}

std::string LinuxWindowsApi::FileSystemName(const std::string& root) {
    constexpr unsigned long kFat = 0x4d44;
    constexpr unsigned long kExfat = 0x2011BAB0;
    const Drive* drive = RootDrive(root);
    // A drive with no device has neither a udev record nor a first sector to ask, so it gets no
    // name.
    if (!drive || drive->device.empty()) return {};
    // udev's record needs no rights to the device; the first sector does.
    std::ifstream udev("/run/udev/data/b" + drive->device);
    std::stringstream record;
    record << udev.rdbuf();
    // Three sources are tried in turn: udev's record, the device itself, then the type of the
    // mount. An empty name from one passes the question on to the next.
    if (std::string name = FileSystemOfUdevRecord(record.str()); !name.empty()) return name;
    const std::string device = DeviceName(drives_.Sources().sysRoot, drive->device);
    if (!device.empty()) {
        if (std::string name = FileSystemOfDevice("/dev/" + device); !name.empty()) return name;
    }
    struct statfs info {};
    if (::statfs(drive->hostRoot.c_str(), &info) != 0) return {};
    if (static_cast<unsigned long>(info.f_type) == kFat) return "FAT";
    return static_cast<unsigned long>(info.f_type) == kExfat ? "exFAT" : std::string{};
}

std::uint32_t LinuxWindowsApi::GetFileAttributesA(const std::string& path) {
    const auto host = drives_.ToHost(path);
    struct stat info {};
    // stat follows links, so a link to a folder gets the folder's attributes and a broken link is
    // invalid.
    if (!host || ::stat(host->c_str(), &info) != 0) return INVALID_FILE_ATTRIBUTES;
    std::uint32_t attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // Slashes at the end are dropped because the file name of "/a/.b/" would be empty and the dot
    // missed. A lone "/" is kept.
    std::string hostPath = *host;
    while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.pop_back();
    if (fs::path(hostPath).filename().string().starts_with('.')) attributes |= FILE_ATTRIBUTE_HIDDEN;
    const DriveTable& table = drives_.Current();
    // A disk of its own letter is shown under that letter only, not again inside another drive.
    const Drive* rooted = table.RootedAt(hostPath);
    const bool otherDrivesRoot = rooted && std::toupper(static_cast<unsigned char>(path[0])) != rooted->letter;
    if (table.IsKernelMount(hostPath) || otherDrivesRoot) attributes |= FILE_ATTRIBUTE_SYSTEM;
    return attributes;
}

std::string LinuxWindowsApi::NormalizePathText(const std::string& text) {
    const auto host = drives_.ToHost(text);
    if (!host) return text;
    // Going to the host path and back gives the drive table's own spelling of the path. Text that
    // cannot make the whole trip is returned unchanged.
    return drives_.ToText(*host).value_or(text);
}

std::string LinuxWindowsApi::ProgramFolder() {
    const auto text = drives_.ToText(fs::path(ExecutablePath()).parent_path().string());
    return text.value_or("C:\\");
}

std::string LinuxWindowsApi::ProgramBaseName() {
    return WithoutWindowsExtension(fs::path(ExecutablePath()).filename().string());
}

std::size_t LinuxWindowsApi::AnsiLength(const std::string& text) { return text.size(); }

bool LinuxWindowsApi::FindOrdinaryFile(const std::string& path) {
    const auto host = drives_.ToHost(path);
    if (!host || host->back() == '/') return false;
    const std::string name = fs::path(*host).filename().string();
    struct stat info {};
    // Names with a leading dot are passed over as hidden, and folders and devices are no ordinary
    // files. A link counts by what it leads to.
    return !name.empty() && name[0] != '.' && ::stat(host->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string LinuxWindowsApi::HostPathOrThrow(const std::string& text, FailureScope scope) const {
    auto host = drives_.ToHost(text);
    if (!host) throw FileError("No drive holds the path " + text, scope);
    return *host;
}

std::int64_t LinuxWindowsApi::FileLength(const std::string& path) {
    const std::string host = HostPathOrThrow(path, FailureScope::SourceDisk);
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) throw SourceError("Cannot measure", path, errno);
    // A folder has an st_size too, but it is no length of data, so anything except a regular file
    // is an error.
    if (!S_ISREG(info.st_mode)) throw SourceError("Cannot measure", path, EISDIR);
    return info.st_size;
}

std::unique_ptr<ByteFile> LinuxWindowsApi::OpenForReading(const std::string& path) {
    const std::string host = HostPathOrThrow(path, FailureScope::SourceDisk);
    // O_CLOEXEC keeps the descriptor from passing to programs started while the file is open.
    UniqueFd fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) throw SourceError("Cannot open", path, errno);
    return std::make_unique<LinuxByteFile>(std::move(fd), path, false);
}

std::unique_ptr<ByteFile> LinuxWindowsApi::CreateTemporaryBeside(const std::string& beside) {
    const std::string host = HostPathOrThrow(beside, FailureScope::Card);
    // The file must be in the target's own folder: PutInPlace renames it, and a rename cannot
    // cross file systems.
    std::string pattern = fs::path(host).parent_path().string() + "/.velbrook-XXXXXX.tmp";
    // The 4 is the length of ".tmp", which follows the six X's. The call writes the name it chose
    // into pattern, so pattern names the real file from here on.
    UniqueFd fd(::mkostemps(pattern.data(), 4, O_CLOEXEC));
    if (!fd) {
        // The name tried is the run's own: one refused says nothing of the song's.
        const int error = errno;
        throw CardError("Cannot create a file beside", beside, error,
                        error == EINVAL ? FailureScope::Card : CardScopeOf(error));
    }
    // Callers work in drive-letter text, so the new file needs such a name; without one it is
    // removed again, not left behind on the card.
    const auto text = drives_.ToText(pattern);
    if (!text) {
        ::unlink(pattern.c_str());
        throw CardError("Cannot name a file beside", beside, ENOENT, FailureScope::Card);
    }
    return std::make_unique<LinuxByteFile>(std::move(fd), *text, true, umask_);
}

bool LinuxWindowsApi::DeleteFileA(const std::string& path) {
    const auto host = drives_.ToHost(path);
    // False covers a missing file as well as a refused one, and unlink does not remove folders.
    return host && ::unlink(host->c_str()) == 0;
}

void LinuxWindowsApi::PutInPlace(const std::string& from, const std::string& to) {
    const std::string hostFrom = HostPathOrThrow(from, FailureScope::Card);
    const std::string hostTo = HostPathOrThrow(to, FailureScope::Card);
    // A rename replaces a file already there in one step, so the target name never shows a
    // half-written copy.
    if (::rename(hostFrom.c_str(), hostTo.c_str()) != 0) {
        // Kept at once, because the stat below may overwrite errno.
        const int error = errno;
        // Some card file systems answer a name they cannot hold with "no such
        // file"; while the copy itself is still there, only this name failed.
        struct stat info {};
        const bool copyStillThere = ::stat(hostFrom.c_str(), &info) == 0;
        throw CardError("Cannot put the copy in place as", to, error,
                        error == ENOENT && copyStillThere ? FailureScope::CardFile : CardScopeOf(error));
    }
}

std::unique_ptr<DestinationHold> LinuxWindowsApi::HoldDestination(const std::string& folder) {
    return std::make_unique<LinuxDestinationHold>(drives_, folder, umask_);
}

bool LinuxWindowsApi::IsSameOrInside(const std::string& inner, const std::string& outer) {
    const auto innerHost = drives_.ToHost(inner);
    const auto outerHost = drives_.ToHost(outer);
    struct stat target {};
    // The outer folder must exist, since it is known by its device and inode and not by its text.
    if (!innerHost || !outerHost || ::stat(outerHost->c_str(), &target) != 0) return false;
    // Up from the inner folder by "..": a link or a second mount of the outer
    // folder is the same folder, whatever its path text.
    UniqueFd at(::open(innerHost->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The first turn tests the inner folder itself, so equal folders give true. For Music/Rock
    // inside Music, the second turn matches. An inner path that cannot be opened as a folder skips
    // the loop and gives false.
    while (at) {
        struct stat here {};
        if (::fstat(at.Get(), &here) != 0) return false;
        // Both numbers are needed: inode numbers repeat from one file system to another.
        if (here.st_dev == target.st_dev && here.st_ino == target.st_ino) return true;
        UniqueFd parent(::openat(at.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!parent || ::fstat(parent.Get(), &above) != 0) return false;
        // At the top, ".." leads back to the same folder; without this test the loop would not
        // end.
        if (above.st_dev == here.st_dev && above.st_ino == here.st_ino) return false;  // the top
        at = std::move(parent);
    }
    return false;
}

}  // namespace velbrook
