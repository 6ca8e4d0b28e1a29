/*
 * Checks two ways of naming a file system: from the start of a device, for which image files stand
 * in, and from the text of a udev record. Both give an empty string when they have no name to
 * offer.
 */
#include "platform/linux/FileSystemKind.h"

#include <gtest/gtest.h>

#include "cards/Cards.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

// Volumes made by the file systems' own tools, told apart by their first sector.
TEST(FileSystemKindTest, TheFirstSectorNamesTheFileSystem) {
    const struct {
        const char* command;
        const char* name;
    } rows[] = {
        {"mkfs.fat -F 12", "FAT12"},
        {"mkfs.fat -F 16", "FAT16"},
        {"mkfs.fat -F 32", "FAT32"},
        {"mkfs.exfat", "exFAT"},
    };
    test::TempDir dir;
    for (const auto& row : rows) {
        // "mkfs.fat -F 12" gives "mkfs.fat". "mkfs.exfat" has no space, so find() returns npos and
        // substr() keeps the whole text.
        const std::string tool = std::string(row.command).substr(0, std::string(row.command).find(' '));
        // Skipping returns from the whole test, so the rows after this one and the blank image are
        // not checked either.
        if (test::CommandOutput("command -v " + tool).empty()) GTEST_SKIP() << tool << " is not installed";
        const std::string image = dir / "card.img";
        // The image is removed first, so that each row starts from zeros and cannot pass on what
        // the row before it wrote.
        test::CommandOutput("rm -f '" + image + "' && truncate -s 40M '" + image + "' && " + row.command + " '" +
                            image + "' > /dev/null 2>&1");
        EXPECT_EQ(FileSystemOfDevice(image), row.name) << row.command;
    }
    test::CommandOutput("truncate -s 1M '" + dir / "blank.img" + "'");
    EXPECT_EQ(FileSystemOfDevice(dir / "blank.img"), "") << "no file system";
    EXPECT_EQ(FileSystemOfDevice(dir / "none.img"), "") << "no device";
}

// The order of the two lines does not matter, and vfat needs its version to tell FAT16 from FAT32:
// without one the answer is empty. For exfat the version 1.0 plays no part in the name.
TEST(FileSystemKindTest, UdevsRecordNamesTheFileSystem) {
    const struct {
        const char* record;
        const char* name;
    } rows[] = {
        {"S:disk/by-label/CARD\nE:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT32\n", "FAT32"},
        {"E:ID_FS_VERSION=FAT16\nE:ID_FS_TYPE=vfat\n", "FAT16"},
        {"E:ID_FS_TYPE=exfat\nE:ID_FS_VERSION=1.0\n", "exFAT"},
        {"E:ID_FS_TYPE=ntfs\n", "NTFS"},
        {"E:ID_FS_TYPE=ext4\nE:ID_FS_VERSION=1.0\n", ""},
        {"E:ID_FS_TYPE=vfat\n", ""},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(FileSystemOfUdevRecord(row.record), row.name) << row.record;
}

}  // namespace
}  // namespace velbrook
