/*
 * Builds a small made-up Linux computer out of files in a temporary folder, then checks how the
 * folder browser and the Windows-style path calls present it. SetUp writes the mount list, the
 * device tree and the label links, and creates the drive table, the API, the factory and the file
 * system object in that order, as each is built from earlier ones. Tests that need the dialog
 * create it themselves, and Children drives it by selecting a path and expanding its item. Folder
 * contents still come from the real disk.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <filesystem>

#include "main_window/FolderBrowserDialog.h"
#include "platform/linux/LinuxObjectFactory.h"
#include "platform/linux/LinuxWindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TextOf;
using test::WriteText;

// The browser over a computer described by a mount table and sysfs of the
// test's own: the real root file system, the kernel's mounts, and a USB
// stick labelled CARD mounted in the test's folder.
class FolderBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        // The number 8:17 ties the stick together: it is the name of the link in dev/block, MAJOR
        // and MINOR in uevent, and the third field of the card's mount line. Change one and the
        // others must follow.
        const fs::path sys = dir.Path() / "sys";
        WriteText(sys / "devices/usb1/sdb/removable", "1\n");
        WriteText(sys / "devices/usb1/sdb/sdb1/partition", "1\n");
        WriteText(sys / "devices/usb1/sdb/sdb1/uevent", "MAJOR=8\nMINOR=17\nDEVNAME=sdb1\nDEVTYPE=partition\n");
        fs::create_directories(sys / "dev/block");
        fs::create_directory_symlink(sys / "devices/usb1/sdb/sdb1", sys / "dev/block/8:17");
        fs::create_directories(dir.Path() / "by-label");
        // The target does not exist below the test's folder, and create_symlink does not mind.
        // What the link carries is the device name sdb1 at its end, the same as DEVNAME above.
        fs::create_symlink("../../sdb1", dir.Path() / "by-label/CARD");
        fs::create_directories(dir.Path() / "by-uuid");
        fs::create_symlink("../../sdb1", dir.Path() / "by-uuid/1A2B-3C4D");
        fs::create_directories(Card() / "Music");
        fs::create_directories(dir.Path() / "home/.cache");
        fs::create_directories(dir.Path() / "home/Music/Live");
        test::WriteFile(dir.Path() / "home/Music/a.mp3", 10);
        // In each line the fifth field is the mount point and the word after the dash is the file
        // system type. The card's path is written as it is, so the temporary folder's path must
        // hold no space, which a real mount list writes as \040.
        WriteText(dir.Path() / "mountinfo",
                  "22 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
                  "23 22 0:21 / /proc rw - proc proc rw\n"
                  "24 22 0:22 / /sys rw - sysfs sysfs rw\n"
                  "25 22 0:5 / /dev rw - devtmpfs udev rw\n"
                  "26 22 0:25 / /run rw - tmpfs tmpfs rw\n"
                  "40 22 8:17 / " +
                      Card().string() + " rw - vfat /dev/sdb1 rw\n");
        WriteText(dir.Path() / "drives", "");
        drives = std::make_unique<LiveDriveTable>(
            DriveSources{dir / "mountinfo", sys.string(), dir / "drives", dir / "by-label", dir / "by-uuid"});
        api = std::make_unique<LinuxWindowsApi>(*drives);
        factory = std::make_unique<LinuxObjectFactory>(*drives, *api, XdgDirs{});
        fso = factory->CreateFileSystemObject(kFileSystemProgId);
    }

    // An ordinary folder on the real disk that the mount list declares to be a mount point;
    // nothing is mounted there.
    fs::path Card() const { return dir.Path() / "media/CARD"; }

    // The captions of an item's children, after it has been filled.
    std::vector<std::string> Children(const std::string& path) {
        // Selecting comes first because it makes the path's item the current one, which the next
        // statement picks up. The dialog must have been created by then.
        EXPECT_TRUE(browser->Select(path)) << path;
        QTreeWidgetItem* item = browser->findChild<QTreeWidget*>()->currentItem();
        // Expanded before the children are counted, so that those added on expansion are included.
        item->setExpanded(true);
        std::vector<std::string> names;
        for (int i = 0; i < item->childCount(); ++i) names.push_back(item->child(i)->text(0).toStdString());
        return names;
    }
    static bool Has(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // The order of these members matters: they are destroyed from last to first, so the dialog
    // goes before the objects it was given, and the folder with all the files goes last.
    TempDir dir;
    std::unique_ptr<LiveDriveTable> drives;
    std::unique_ptr<LinuxWindowsApi> api;
    std::unique_ptr<LinuxObjectFactory> factory;
    std::unique_ptr<FileSystemObject> fso;
    // Created in the tests because its last argument differs: with true, files are listed beside
    // the folders.
    std::unique_ptr<FolderBrowserDialog> browser;
};

TEST_F(FolderBrowserTest, DrivesShowTheirLabelOrKind) {
    browser = std::make_unique<FolderBrowserDialog>(nullptr, QStringLiteral("Pick"), *api, *fso, false);
    const auto* tree = browser->findChild<QTreeWidget*>();
    // Six mounts give two drives. The count is asserted because the items are then fetched by
    // index.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // The root has no link in by-label, so its kind is shown; the card is shown by the name of its
    // link.
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Local Disk (C:)"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("CARD (D:)"));
    EXPECT_FALSE(tree->topLevelItem(1)->icon(0).isNull());
}

// The copy history knows a card by its file system's UUID, else by label and size.
TEST_F(FolderBrowserTest, DisksAreKnownByTheirUuid) {
    EXPECT_EQ(api->VolumeIdentity("D:\\"), "uuid:1A2B-3C4D");
    // The same api object answers differently once the link is gone, so the identity is looked up
    // anew. The size is the real disk's, hence only the start of the text is compared.
    fs::remove(dir.Path() / "by-uuid/1A2B-3C4D");
    EXPECT_TRUE(api->VolumeIdentity("D:\\").starts_with("label:CARD;size:")) << api->VolumeIdentity("D:\\");
    EXPECT_EQ(api->VolumeIdentity("Q:\\"), "");
}

TEST_F(FolderBrowserTest, KernelMountsDotFoldersAndLetteredDisksAreLeftOutUnderC) {
    browser = std::make_unique<FolderBrowserDialog>(nullptr, QStringLiteral("Pick"), *api, *fso, false);
    const auto root = Children("C:\\");
    EXPECT_FALSE(Has(root, "proc"));
    EXPECT_FALSE(Has(root, "sys"));
    EXPECT_FALSE(Has(root, "dev"));
    EXPECT_TRUE(Has(root, "tmp"));
    // A container may have no /run, so the real disk decides what to expect here.
    EXPECT_EQ(Has(root, "run"), fs::is_directory("/run")) << "decided by type, so /run stays";
    EXPECT_FALSE(Has(Children(TextOf(dir / "home")), ".cache"));
    // The folder media holds nothing but the card's mount point, so leaving that out empties the
    // list.
    EXPECT_EQ(Children(TextOf(dir / "media")), std::vector<std::string>{}) << "the card shows under its letter only";
    EXPECT_EQ(Children("D:\\"), std::vector<std::string>{"Music"});
}

TEST_F(FolderBrowserTest, FilesLookLikeFiles) {
    browser = std::make_unique<FolderBrowserDialog>(nullptr, QStringLiteral("Pick"), *api, *fso, true);
    ASSERT_EQ(Children(TextOf(dir / "home/Music")), (std::vector<std::string>{"Live", "a.mp3"}));
    QTreeWidgetItem* music = browser->findChild<QTreeWidget*>()->currentItem();
    // Live is empty and still gets the arrow: the arrow depends on being a folder, not on having
    // contents.
    EXPECT_EQ(music->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(music->child(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_FALSE(music->child(1)->icon(0).isNull());
}

TEST_F(FolderBrowserTest, PathsThroughAMountFolderReadAsItsLetter) {
    // The mount point at the start of the path is replaced by the letter, and the mount point
    // alone keeps the root's backslash. Text that already begins with a letter comes back
    // unchanged, even for Q:, which no drive has.
    EXPECT_EQ(api->NormalizePathText(TextOf((Card() / "Music").string())), "D:\\Music");
    EXPECT_EQ(api->NormalizePathText(TextOf(Card().string())), "D:\\");
    EXPECT_EQ(api->NormalizePathText("D:\\Music"), "D:\\Music");
    EXPECT_EQ(api->NormalizePathText("Q:\\x"), "Q:\\x");
}

}  // namespace
}  // namespace velbrook
