/*
 * Names the file system of a volume from one of two kinds of evidence: the bytes of its first
 * sector or the text of its udev record. The device variant only reads that sector and hands it to
 * the boot-sector check. Whatever cannot be read or recognised ends as an empty string, not as an
 * error.
 */
#include "platform/linux/FileSystemKind.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/linux/UniqueFd.h"

namespace velbrook {

namespace {

constexpr std::size_t kSector = 512;

// Compares exactly, padding spaces included; a sector too short to hold the text counts as no
// match.
bool Holds(std::span<const std::byte> sector, std::size_t offset, std::string_view text) {
    if (sector.size() < offset + text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<char>(sector[offset + i]) != text[i]) return false;
    }
    return true;
}

}  // namespace

std::string FileSystemOfBootSector(std::span<const std::byte> sector) {
    if (sector.size() < kSector) return {};
    // The OEM name of exFAT and NTFS; the type text of FAT's extended boot record.
    if (Holds(sector, 3, "EXFAT   ")) return "exFAT";
    if (Holds(sector, 3, "NTFS    ")) return "NTFS";
    if (Holds(sector, 82, "FAT32   ")) return "FAT32";
    for (const char* fat : {"FAT16", "FAT12"}) {
        if (Holds(sector, 54, std::string(fat) + "   ")) return fat;
    }
    return {};
}

// The offsets 13 and 16 are the lengths of the two prefixes, so "E:ID_FS_TYPE=vfat" leaves "vfat".
std::string FileSystemOfUdevRecord(const std::string& record) {
    std::istringstream lines(record);
    std::string line;
    std::string type;
    std::string version;
    while (std::getline(lines, line)) {
        if (line.starts_with("E:ID_FS_TYPE=")) type = line.substr(13);
        if (line.starts_with("E:ID_FS_VERSION=")) version = line.substr(16);
    }
    // "vfat" covers all FAT widths, so the version has to tell them apart; without one starting
    // with "FAT" the answer stays empty.
    if (type == "vfat") return version.starts_with("FAT") ? version : std::string{};
    if (type == "exfat") return "exFAT";
    if (type == "ntfs" || type == "ntfs3") return "NTFS";
    return {};
}

std::string FileSystemOfDevice(const std::string& devicePath) {
    UniqueFd device(::open(devicePath.c_str(), O_RDONLY | O_CLOEXEC));
    std::array<std::byte, kSector> sector{};
    if (!device || ::pread(device.Get(), sector.data(), sector.size(), 0) != static_cast<ssize_t>(sector.size())) {
        return {};
    }
    return FileSystemOfBootSector(sector);
}

}  // namespace velbrook
