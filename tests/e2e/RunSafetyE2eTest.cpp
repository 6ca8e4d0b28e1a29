#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTimer>

#include "cards/TmpfsMount.h"
#include "e2e/E2eFixture.h"
#include "main_window/FolderBrowserDialog.h"
#include "support/TestHost.h"

namespace velbrook::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSourceUnreadable = "The source folder cannot be read.";

// Faults that come from the source disk, the drive letters and the folder
// texts, on real cards: each row ends with the card's old songs and the
// source untouched where they must be, and no finishing action after a
// failed run.
class RunSafetyTest : public E2eFixture {
protected:
    // Songs already on the card that a refused or failed run must not delete.
    void PutOldSongs() {
        WriteFile(Destination() / "Old 1.mp3", 4000, 41);
        WriteFile(Destination() / "Old 2.wma", 4000, 42);
    }
    void ExpectOldSongsKept() {
        EXPECT_TRUE(fs::exists(Destination() / "Old 1.mp3")) << "the card's music was deleted";
        EXPECT_TRUE(fs::exists(Destination() / "Old 2.wma")) << "the card's music was deleted";
    }
    void Run(const Settings& settings) {
        LoadWindow(settings);
        PressCopy();
    }
    Settings From(const std::string& source) {
        Settings settings;
        settings.source = source;
        return settings;
    }
    // A second disk for the source, with a library of its own.
    bool MountSourceDisk(int songs) {
        sourceDisk_ = std::make_unique<TmpfsMount>(dir / "srcdisk", 64 << 20);
        if (!sourceDisk_->Mounted()) return false;
        library = Library::Build(dir.Path() / "srcdisk", songs, 2);
        return true;
    }
    std::string SourceDiskText() const { return TextOf(dir / "srcdisk"); }
    void DetachSourceDisk() { ::umount2((dir / "srcdisk").c_str(), MNT_DETACH); }

    std::unique_ptr<TmpfsMount> sourceDisk_;
};

TEST_P(RunSafetyTest, SourceRemovedAfterStartUpDeletesNothing) {
    PutOldSongs();
    Settings settings;
    LoadWindow(settings);
    fs::remove_all(Music());
    PressCopy();
    ExpectFailedRun(kSourceUnreadable);
    ExpectOldSongsKept();
}

// An unmounted source disk leaves its empty mount folder behind.
TEST_P(RunSafetyTest, EmptyMountFolderOfTheSourceDeletesNothing) {
    if (!MountSourceDisk(20)) GTEST_SKIP() << "cannot mount a tmpfs for the source: " << sourceDisk_->Reason();
    PutOldSongs();
    LoadWindow(From(SourceDiskText()));
    DetachSourceDisk();
    PressCopy();
    ExpectFailedRun("The source folder holds no music files.");
    ExpectOldSongsKept();
    EXPECT_TRUE(window->started.empty());
}

TEST_P(RunSafetyTest, SourceDiskDetachedMidRunFailsTheRun) {
    if (!MountSourceDisk(120)) GTEST_SKIP() << "cannot mount a tmpfs for the source: " << sourceDisk_->Reason();
    AfterCopies(4, [this] { DetachSourceDisk(); });
    Run(From(SourceDiskText()));
    ExpectFailedRun(kSourceUnreadable);
    ExpectNoUnfinishedCopy();
    ASSERT_TRUE(card->Remount());
    ExpectNoUnfinishedCopy();
}

// A disk mounted during the run sorts before the card: it must get a free
// letter, not the card's, and the run must not touch it.
TEST_P(RunSafetyTest, DiskMountedMidRunNeverTakesTheCardsLetter) {
    const fs::path sys = dir.Path() / "sys";
    const auto markRemovable = [&](const fs::path& mountPoint) {
        struct stat info {};
        ASSERT_EQ(::stat(mountPoint.c_str(), &info), 0);
        const std::string device = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
        WriteText(sys / "devices" / device / "removable", "1\n");
        fs::create_directories(sys / "dev/block");
        fs::create_directory_symlink(sys / "devices" / device, sys / "dev/block" / device);
    };
    markRemovable(CardRoot());
    WriteText(dir.Path() / "config/velbrook/drives", "");
    drives = std::make_unique<LiveDriveTable>(
        DriveSources{.sysRoot = sys.string(), .driveFile = dir / "config/velbrook/drives"});
    api = std::make_unique<LinuxWindowsApi>(*drives);
    factory = std::make_unique<LinuxObjectFactory>(*drives, *api, Dirs());
    const char letter = drives->ToText(CardRoot().string()).value_or("?").front();
    ASSERT_NE(letter, 'C') << "the card got no letter of its own";
    PutOldSongs();

    std::unique_ptr<TmpfsMount> other;
    AfterCopies(3, [&] {
        other = std::make_unique<TmpfsMount>(dir / "a-second-disk", 8 << 20);
        if (!other->Mounted()) return;
        WriteFile(dir.Path() / "a-second-disk/Music/Theirs.mp3", 3000, 5);
        markRemovable(dir.Path() / "a-second-disk");
    });
    Settings settings;
    settings.destination = std::string(1, letter) + ":\\Music";
    settings.finishing = 0;
    Run(settings);
    ASSERT_TRUE(other && other->Mounted()) << "the second disk could not be mounted";
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    EXPECT_EQ(Status(), "The process is over.");
    EXPECT_EQ(drives->ToText(dir / "a-second-disk").value_or("?").front(), letter + 1);
    EXPECT_TRUE(fs::exists(dir.Path() / "a-second-disk/Music/Theirs.mp3")) << "the other disk's song was deleted";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "a-second-disk/Music"), fs::directory_iterator{}), 1);
    ExpectWholeCopies();
}

// The card is taken out after start-up and its pinned mount folder, on the
// computer's own disk, holds a Music folder: that folder is no card.
TEST_P(RunSafetyTest, PinnedLetterWithoutItsCardIsNoDestination) {
    LoadWindow(Settings{});
    card->Detach();
    fs::create_directories(Destination());
    WriteFile(Destination() / "Mine.mp3", 3000, 9);
    PressCopy();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "The destination folder does not exist.");
    EXPECT_EQ(DestinationNames(), std::vector<std::string>{"Mine.mp3"});
    EXPECT_TRUE(power.calls.empty());
}

TEST_P(RunSafetyTest, DestinationInsideTheSourceIsRefusedWhenDeleting) {
    PutOldSongs();
    Run(From("E:\\"));
    ExpectFailedRun("The destination folder is the source folder or lies inside it");
    ExpectOldSongsKept();
}

// A folder on the card that leads to another disk (a bind mount here, which
// both card kinds can hold; on tmpfs a link behaves the same).
TEST_P(RunSafetyTest, DestinationLeadingOffTheCardIsRefused) {
    const fs::path elsewhere = dir.Path() / "elsewhere";
    WriteFile(elsewhere / "Precious.mp3", 3000, 8);
    fs::create_directories(CardRoot() / "Linked");
    ASSERT_EQ(::mount(elsewhere.c_str(), (CardRoot() / "Linked").c_str(), nullptr, MS_BIND, nullptr), 0);
    Settings settings;
    settings.destination = "E:\\Linked";
    Run(settings);
    ::umount2((CardRoot() / "Linked").c_str(), MNT_DETACH);
    ExpectFailedRun("The destination folder leads off the removable disk");
    EXPECT_TRUE(fs::exists(elsewhere / "Precious.mp3"));
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator{}), 1);
}

// Songs of long paths and names that start with a dot take the one route of
// every copy: the destination folder swapped for a folder of the computer's
// disk between two copies (a bind mount, which both card kinds can hold)
// receives nothing, and the card holds only whole songs.
TEST_P(RunSafetyTest, ADestinationSwappedMidRunForAFolderOfTheComputersDiskReceivesNothing) {
    if (CardKind() != "tmpfs" && CardKind() != "exfat") GTEST_SKIP() << "the tmpfs and exFAT rows run this case";
    const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e');
    for (int i = 0; i < 20; ++i) {
        library.Add(deep + "/Deep " + std::to_string(i) + ".mp3", 40000, 100 + i);
        library.Add("Dots/.Dot " + std::to_string(i) + ".mp3", 40000, 200 + i);
    }
    const fs::path elsewhere = dir.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path moved = CardRoot() / "Moved";
    AfterCopies(3, [&] {
        fs::rename(Destination(), moved);
        fs::create_directory(Destination());
        ::mount(elsewhere.c_str(), Destination().c_str(), nullptr, MS_BIND, nullptr);
    });
    Settings settings;
    settings.exclusions = "Artist*";
    Run(settings);
    ::umount2(Destination().c_str(), MNT_DETACH);
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator{}), 0)
        << "a song was written on the computer's disk";
    fs::remove_all(Destination());
    fs::rename(moved, Destination());
    ExpectWholeCopies();
    ExpectNoUnfinishedCopy();
}

// A stored room to keep free beyond what the dialog offers once read back
// as none at all; now it refuses the run until it is chosen again.
TEST_P(RunSafetyTest, AStoredMarginOutOfRangeRefusesTheRun) {
    PutOldSongs();
    Store(10, "99999999999");
    LoadWindow(Settings{});
    PressCopy();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.starts_with("The stored room to keep free on the card (99999999999 MB)"))
        << desktop.messages[0].text;
    ExpectOldSongsKept();
    EXPECT_TRUE(power.calls.empty());
}

// Folder and exclusion texts keep their bytes, also when they are not UTF-8.
TEST_P(RunSafetyTest, SourceNamedInLatin1IsUsedAsItIs) {
    const fs::path source = dir.Path() / "caf\xE9";
    library = Library::Build(source, 40, 3);
    library.Add("Skip\xFF/skipped.mp3", 3000, 4);
    PutOldSongs();
    Settings settings;
    settings.source = TextOf(source.string());
    settings.exclusions = "Skip\xFF\\*";
    settings.finishing = 1;
    Run(settings);
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    EXPECT_TRUE(desktop.ended);
    EXPECT_FALSE(fs::exists(Destination() / "skipped.mp3"));
    EXPECT_FALSE(fs::exists(Destination() / "Old 1.mp3")) << "delete mode replaced the old songs";
    EXPECT_GT(DestinationNames().size(), 10u);
    ExpectWholeCopies();
    EXPECT_EQ(Stored(3), "Skip\xFF\\*");
    EXPECT_EQ(Stored(0), TextOf(source.string()));
}

// Relative exclusions under a source whose name holds wildcard characters,
// one typed and one picked in the folder browser.
TEST_P(RunSafetyTest, ExclusionsUnderASourceNamedWithWildcards) {
    const fs::path source = dir.Path() / "Top #1 Hits [FLAC]";
    library = Library::Build(source, 60, 4);
    library.Add("Live #2/a.mp3", 3000, 5);
    library.Add("[Demo]/b.mp3", 3000, 6);
    Settings settings;
    settings.source = TextOf(source.string());
    settings.exclusions = "Live [#]2\\*";
    settings.finishing = 0;
    LoadWindow(settings);
    QTimer::singleShot(0, [&] {
        auto* browser = dynamic_cast<FolderBrowserDialog*>(QApplication::activeModalWidget());
        if (!browser) return;
        browser->Select(TextOf((source / "[Demo]").string()));
        browser->accept();
    });
    window->findChild<QPushButton*>(QStringLiteral("btnRef1"))->click();
    EXPECT_EQ(window->findChild<QPlainTextEdit*>(QStringLiteral("txtException"))->toPlainText(),
              QStringLiteral("Live [#]2\\* / [[]Demo]\\*"));
    PressCopy();
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    EXPECT_EQ(Status(), "The process is over.");
    EXPECT_FALSE(fs::exists(Destination() / "a.mp3"));
    EXPECT_FALSE(fs::exists(Destination() / "b.mp3"));
    EXPECT_GT(DestinationNames().size(), 10u);
}

// What a stopped run reports as copied is on the card even when the card's
// driver dies right after (an exFAT driver loses whatever it had not flushed).
TEST_P(RunSafetyTest, StoppedRunReportsAndKeepsItsCopies) {
    AfterCopies(6, [this] { window->findChild<QPushButton*>(QStringLiteral("cmdStop"))->click(); });
    Run(Settings{});
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(power.calls.empty());
    ASSERT_EQ(desktop.reports.size(), 1u);
    const std::string& report = desktop.reports[0];
    EXPECT_NE(report.find("Result: stopped\n"), std::string::npos) << report;
    const auto copiedAt = report.find("Songs copied: ");
    ASSERT_NE(copiedAt, std::string::npos) << report;
    const std::size_t copied = std::stoul(report.substr(copiedAt + 14));
    EXPECT_GE(copied, 4u);
    if (auto* exfat = dynamic_cast<ExfatCard*>(card.get())) exfat->KillDriver();
    ASSERT_TRUE(card->Remount());
    EXPECT_EQ(DestinationNames().size(), copied) << "every reported copy reached the card";
    ExpectWholeCopies();
}

INSTANTIATE_TEST_SUITE_P(Cards, RunSafetyTest, CardKinds(), CardKindName);

}  // namespace
}  // namespace velbrook::test
