#include "platform/linux/DriveTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/WindowsApi.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteText;

// A sysfs tree and mount table as a laptop with several kinds of disks shows them.
class DriveFixture : public testing::Test {
protected:
    void SetUp() override {
        Disk("pci/nvme0n1", "nvme0n1p2", "259:2", "0", "");
        Disk("usb1/sdb", "sdb1", "8:17", "1", "");               // USB stick
        Disk("usb2/sdc", "sdc1", "8:33", "0", "");               // USB hard disk
        Disk("mmc0/mmcblk0", "mmcblk0p1", "179:1", "0", "SD");   // SD card in a built-in slot
        Disk("mmc1/mmcblk1", "mmcblk1p1", "179:9", "0", "MMC");  // eMMC
        Disk("usb3/sdd", "sdd1", "8:49", "1", "");               // SD card in a USB reader
        WriteText(dir.Path() / "mountinfo",
                  "22 1 259:2 / / rw,relatime - ext4 /dev/nvme0n1p2 rw\n"
                  "40 22 8:17 / /media/alice/STICK rw - vfat /dev/sdb1 rw\n"
                  "41 22 8:33 / /media/alice/USB\\040DISK rw - ext4 /dev/sdc1 rw\n"
                  "42 22 179:1 / /media/alice/SDCARD rw - exfat /dev/mmcblk0p1 rw\n"
                  "43 22 179:9 / /media/alice/EMMC rw - ext4 /dev/mmcblk1p1 rw\n"
                  "44 22 8:49 / /media/alice/READER rw - vfat /dev/sdd1 rw\n"
                  "45 22 8:17 / /mnt/bind rw - vfat /dev/sdb1 rw\n");
    }

    void Disk(const std::string& diskPath, const std::string& partition, const std::string& device,
              const std::string& removable, const std::string& type) {
        const fs::path disk = dir.Path() / "sys/devices" / diskPath;
        WriteText(disk / "removable", removable + "\n");
        if (!type.empty()) WriteText(disk / "device/type", type + "\n");
        WriteText(disk / partition / "partition", "1\n");
        fs::create_directories(dir.Path() / "sys/dev/block");
        fs::create_symlink(disk / partition, dir.Path() / "sys/dev/block" / device);
    }

    DriveTable Build(const std::string& driveFile = "") {
        WriteText(dir.Path() / "drives", driveFile);
        return DriveTable::Build({dir / "mountinfo", dir / "sys", dir / "drives"}, warnings);
    }

    std::string ReadMountInfo() const { return test::ReadText(dir.Path() / "mountinfo"); }

    TempDir dir;
    std::ostringstream warnings;
};

std::string Describe(const DriveTable& table) {
    std::string text;
    for (const auto& drive : table.Drives()) {
        text += std::string(1, drive.letter) + "=" + drive.hostRoot + "(" + std::to_string(drive.type) + ") ";
    }
    return text;
}

TEST_F(DriveFixture, RemovableMountsGetLettersFromDInMountPointOrder) {
    // The USB disk and the eMMC are fixed, as Windows sees them; the bind mount
    // of the stick does not get a second letter.
    EXPECT_EQ(Describe(Build()), "C=/(3) D=/media/alice/READER(2) E=/media/alice/SDCARD(2) F=/media/alice/STICK(2) ");
}

// Only a line that starts with "#" is a comment, so a folder may hold one; type words take any case.
TEST_F(DriveFixture, PinnedLettersComeFirstAndMalformedLinesAreSkipped) {
    const auto table = Build(
        "  # my cards\n"
        "E: /media/alice/STICK Removable\n"
        "D: /srv/music files #2 FIXED\n"
        "this is not a drive\n"
        "G: relative/path removable\n"
        "H: /somewhere floppy\n");
    EXPECT_EQ(
        Describe(table),
        "C=/(3) D=/srv/music files #2(3) E=/media/alice/STICK(2) F=/media/alice/READER(2) G=/media/alice/SDCARD(2) ");
    EXPECT_NE(warnings.str().find("drives:4: skipped"), std::string::npos) << warnings.str();
    EXPECT_NE(warnings.str().find("drives:5: skipped"), std::string::npos);
    EXPECT_NE(warnings.str().find("drives:6: skipped"), std::string::npos);
}

// A card that is not inserted leaves its mount folder behind on the computer's
// own disk; that folder must never pass for the card.
TEST_F(DriveFixture, RemovablePinCountsOnlyWhileADiskIsMountedThere) {
    const auto table = Build(
        "E: /media/alice/GONE removable\n"
        "G: /home/alice/fake-card removable-folder\n"
        "H: /media/alice/STICK removable\n");
    EXPECT_EQ(table.Find('E'), nullptr);
    ASSERT_NE(table.Find('G'), nullptr);
    EXPECT_EQ(table.Find('G')->type, DRIVE_REMOVABLE);
    ASSERT_NE(table.Find('H'), nullptr);
    EXPECT_EQ(table.Find('H')->device, "8:17");
    EXPECT_NE(warnings.str().find("drives:1: E: has no disk mounted at /media/alice/GONE"), std::string::npos)
        << warnings.str();
    EXPECT_NE(warnings.str().find("'removable-folder'"), std::string::npos);
    // The absent card's letter is not handed to another disk.
    EXPECT_EQ(table.Find('D')->hostRoot, "/media/alice/READER");
    EXPECT_EQ(table.Find('F')->hostRoot, "/media/alice/SDCARD");
}

TEST_F(DriveFixture, ADiskKeepsItsLetterWhenAnotherIsMountedBeforeIt) {
    const auto before = Build();
    ASSERT_EQ(before.Find('D')->hostRoot, "/media/alice/READER");
    Disk("usb4/sde", "sde1", "8:65", "1", "");
    WriteText(dir.Path() / "mountinfo", ReadMountInfo() + "46 22 8:65 / /media/alice/AAA rw - vfat /dev/sde1 rw\n");
    const auto after = DriveTable::Build({dir / "mountinfo", dir / "sys", dir / "drives"}, warnings, &before);
    EXPECT_EQ(Describe(after),
              "C=/(3) D=/media/alice/READER(2) E=/media/alice/SDCARD(2) F=/media/alice/STICK(2) "
              "G=/media/alice/AAA(2) ");
}

// A run holds its card's letter: when the card goes, the letter stays empty
// instead of passing to the next disk that is mounted.
TEST_F(DriveFixture, AHeldLetterNeverMovesToAnotherDisk) {
    const auto before = Build();
    const Drive held = *before.Find('E');
    WriteText(dir.Path() / "mountinfo",
              "22 1 259:2 / / rw,relatime - ext4 /dev/nvme0n1p2 rw\n"
              "47 22 8:17 / /media/alice/SDCARD rw - vfat /dev/sdb1 rw\n");
    const auto swapped = DriveTable::Build({dir / "mountinfo", dir / "sys", dir / "drives"}, warnings, &before, {held});
    EXPECT_EQ(swapped.Find('E'), nullptr) << Describe(swapped);
    EXPECT_EQ(swapped.Find('D')->hostRoot, "/media/alice/SDCARD") << "the other disk gets a free letter";
}
TEST_F(DriveFixture, TextsAndHostPathsConvertByLongestPrefix) {
    const auto table = Build();
    EXPECT_EQ(table.ToText("/media/alice/STICK/Music/a.mp3"), "F:\\Music\\a.mp3");
    EXPECT_EQ(table.ToText("/media/alice/STICK"), "F:\\");
    EXPECT_EQ(table.ToText("/media/alice/STICKY/a.mp3"), "C:\\media\\alice\\STICKY\\a.mp3");
    EXPECT_EQ(table.ToText("/home/alice/odd\\name.mp3"), std::nullopt);
    EXPECT_EQ(table.ToHost("f:\\Music\\a.mp3"), "/media/alice/STICK/Music/a.mp3");
    EXPECT_EQ(table.ToHost("F:\\"), "/media/alice/STICK");
    EXPECT_EQ(table.ToHost("F:"), "/media/alice/STICK");
    EXPECT_EQ(table.ToHost("F:\\Music\\"), "/media/alice/STICK/Music/");
    EXPECT_EQ(table.ToHost("F:\\..\\..\\etc\\passwd"), "/media/alice/STICK/etc/passwd");
    EXPECT_EQ(table.ToHost("C:\\tmp\\x"), "/tmp/x");
}

TEST_F(DriveFixture, TextsWithoutADriveFailCleanly) {
    const auto table = Build();
    for (const char* text : {"", "\\\\server\\share", "Music\\a.mp3", "Q:\\a.mp3", "F:relative", "1:\\x"}) {
        EXPECT_EQ(table.ToHost(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace velbrook
