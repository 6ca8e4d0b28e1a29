#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace velbrook {

// The names a card's file system goes by, as Windows gives them: "FAT12",
// "FAT16", "FAT32", "exFAT", "NTFS"; empty when it cannot be told.

// From the first sector of a volume.
std::string FileSystemOfBootSector(std::span<const std::byte> sector);
// From udev's record of a block device (lines "E:ID_FS_TYPE=vfat", "E:ID_FS_VERSION=FAT32").
std::string FileSystemOfUdevRecord(const std::string& record);
// The volume's first sector read from its device, where this user may read it.
std::string FileSystemOfDevice(const std::string& devicePath);

}  // namespace velbrook
