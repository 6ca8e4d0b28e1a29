/*
 * Checks the Linux versions of Windows-style drive and file calls, where a small table maps drive
 * letters to folders. Tests about removable cards use real tmpfs mounts, since a card that is
 * taken out or replaced cannot be shown with a plain folder. DestinationHoldTest takes hold of a
 * destination on such a card and then changes what lies at that path, to see that the hold stays
 * with the disk it began on. Around it stand tests of lookups, lengths, pending files, folder
 * containment, permissions and locale numbers.
 */
#include "platform/linux/LinuxWindowsApi.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "cards/TmpfsMount.h"
#include "platform/common/PendingFile.h"
#include "platform/linux/LocaleId.h"
#include "support/TestHost.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TestHost;
using test::TextOf;
using test::TmpfsMount;

TEST(LinuxWindowsApiTest, DriveTypeAnswersForRootsOnly) {
    TempDir card;
    // A line gives letter, folder and kind. With removable-folder a plain folder passes for a
    // disk; the tests that write removable expect the letter to work just while something is
    // mounted there. C: is not listed, yet is expected below.
    TestHost host("E: " + card.Path().string() + " removable-folder\nR: /srv remote\n");
    auto& api = *host.api;
    EXPECT_EQ(api.GetDriveTypeA("E:"), DRIVE_REMOVABLE);
    EXPECT_EQ(api.GetDriveTypeA("e:\\"), DRIVE_REMOVABLE);
    EXPECT_EQ(api.GetDriveTypeA("C:\\"), DRIVE_FIXED);
    EXPECT_EQ(api.GetDriveTypeA("R:"), DRIVE_REMOTE);
    // A path below a known root gets the same answer as an unknown letter and as an empty text.
    EXPECT_EQ(api.GetDriveTypeA("E:\\Music"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(api.GetDriveTypeA("Q:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(api.GetDriveTypeA(""), DRIVE_NO_ROOT_DIR);
    // Bit 0 is A, so C, E and R are bits 2, 4 and 17: 4 + 16 + 131072 = 131092.
    EXPECT_EQ(api.GetLogicalDrives(), (1u << 2) | (1u << 4) | (1u << 17));
}

TEST(LinuxWindowsApiTest, FreeSpaceOfARealTmpfs) {
    TempDir dir;
    TmpfsMount card(dir / "card", 4 * 1024 * 1024);
    VELBROOK_REQUIRE_MOUNT(card);
    TestHost host("E: " + (dir / "card") + " removable-folder\n");
    DiskFreeSpace space;
    ASSERT_TRUE(host.api->GetDiskFreeSpaceA("E:\\", space));
    EXPECT_EQ(space.bytesPerSector, 512);
    EXPECT_EQ(space.sectorsPerCluster * space.bytesPerSector, 4096);
    // An empty 4 MiB card has 1024 free clusters of 4096 bytes, that is 8 sectors of 512 each.
    EXPECT_EQ(space.numberOfFreeClusters * 4096, 4 * 1024 * 1024);
    test::WriteFile(dir.Path() / "card/a.mp3", 1024 * 1024);
    ASSERT_TRUE(host.api->GetDiskFreeSpaceA("E:", space));
    // The 1 MiB file takes 256 clusters, so 768 of the 1024 are left.
    EXPECT_EQ(space.numberOfFreeClusters * 4096, 3 * 1024 * 1024);
    EXPECT_FALSE(host.api->GetDiskFreeSpaceA("E:\\x", space));
}

TEST(LinuxWindowsApiTest, CardThatIsUnmountedLosesItsLetter) {
    TempDir dir;
    // Held by pointer so that the card can be unmounted in the middle of the test while its mount
    // folder stays.
    auto card = std::make_unique<TmpfsMount>(dir / "card", 1024 * 1024);
    VELBROOK_REQUIRE_MOUNT(*card);
    test::WriteText(dir.Path() / "drives", "E: " + (dir / "card") + " removable\n");
    LiveDriveTable drives(DriveSources{.driveFile = dir / "drives"});
    LinuxWindowsApi api(drives);
    // This has to hold before the card goes: had the letter been unknown from the start, the
    // checks after the unmount would prove nothing.
    ASSERT_EQ(api.GetDriveTypeA("E:\\"), DRIVE_REMOVABLE);
    card.reset();
    // The empty mount folder must not pass for the card.
    EXPECT_EQ(api.GetDriveTypeA("E:\\"), DRIVE_NO_ROOT_DIR);
    DiskFreeSpace space;
    EXPECT_FALSE(api.GetDiskFreeSpaceA("E:\\", space));
}

// A link to a file counts as a file, while a folder does not, even with a song's extension. A
// leading dot makes a file hidden, and a missing path gives a false result instead of raising.
TEST(LinuxWindowsApiTest, OrdinaryFileLookupSkipsFoldersAndHiddenFiles) {
    TempDir dir;
    TestHost host;
    test::WriteFile(dir.Path() / "a.mp3", 10);
    test::WriteFile(dir.Path() / ".hidden.mp3", 10);
    fs::create_directory(dir.Path() / "folder.mp3");
    fs::create_symlink(dir.Path() / "a.mp3", dir.Path() / "link.mp3");
    EXPECT_TRUE(host.api->FindOrdinaryFile(TextOf(dir / "a.mp3")));
    EXPECT_TRUE(host.api->FindOrdinaryFile(TextOf(dir / "link.mp3")));
    EXPECT_FALSE(host.api->FindOrdinaryFile(TextOf(dir / ".hidden.mp3")));
    EXPECT_FALSE(host.api->FindOrdinaryFile(TextOf(dir / "folder.mp3")));
    EXPECT_FALSE(host.api->FindOrdinaryFile(TextOf(dir / "none.mp3")));
}

TEST(LinuxWindowsApiTest, LengthsAreSixtyFourBit) {
    TempDir dir;
    TestHost host;
    const std::string big = dir / "big.mp3";
    { std::ofstream(big).put('x'); }
    // resize_file needs an existing file, hence the single byte written first. The length of
    // 3221225472 is above 2147483647, so it would not fit a signed 32-bit number, and the ull
    // suffix keeps the multiplication itself from overflowing.
    fs::resize_file(big, 3ull * 1024 * 1024 * 1024);
    EXPECT_EQ(host.api->FileLength(TextOf(big)), 3ll * 1024 * 1024 * 1024);
    try {
        host.api->FileLength(TextOf(dir / "missing.mp3"));
        FAIL() << "a missing source must fail";
    } catch (const FileError& error) {
        // The scope says how far a failure reaches. The folder is there and the file is not, so
        // this concerns one song; the next test has no disk at all and expects SourceDisk.
        EXPECT_EQ(error.scope, FailureScope::SourceFile) << error.what();
    }
}

// A source whose drive letter names no disk any more is a source disk that is
// gone: the run ends, rather than failing every song one by one.
TEST(LinuxWindowsApiTest, ASourceOnALetterThatNamesNoDiskFailsTheSourceDisk) {
    TempDir dir;
    TestHost host;
    // Asking for the length and opening are both tried, as either can be the first to meet the
    // missing disk. They are wrapped in functions so that the throw happens inside the try below.
    for (const auto& read : std::vector<std::function<void()>>{[&] { host.api->FileLength("Q:\\Music\\a.mp3"); },
                                                               [&] { host.api->OpenForReading("Q:\\Music\\a.mp3"); }}) {
        try {
            read();
            FAIL() << "no disk holds Q:";
        } catch (const FileError& error) {
            EXPECT_EQ(error.scope, FailureScope::SourceDisk) << error.what();
        }
    }
}

TEST(LinuxWindowsApiTest, PendingFileGetsItsNameOnlyOnCommit) {
    TempDir dir;
    TestHost host;
    const std::string target = TextOf(dir / "song.mp3");
    {
        PendingFile pending(*host.api, target);
        const std::string data = "abc";
        pending.File().WriteAt(0, std::as_bytes(std::span(data)));
        // The data is already written at this point, but under the temporary name.
        EXPECT_FALSE(fs::exists(dir / "song.mp3"));
        // The temporary name must also stay out of the ordinary file lookup, so that an unfinished
        // copy is not taken for a song.
        EXPECT_TRUE(host.api->FindOrdinaryFile(pending.TemporaryPath()) == false);
        pending.Commit();
    }
    EXPECT_EQ(test::ReadText(dir / "song.mp3"), "abc");
    { PendingFile dropped(*host.api, TextOf(dir / "other.mp3")); }
    // The second pending file was destroyed without a Commit and must leave nothing, neither
    // other.mp3 nor its temporary file; song.mp3 is the one entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator{}), 1);
}

// A run's destination is resolved once and kept to that very disk.
class DestinationHoldTest : public testing::Test {
protected:
    // Builds the card from the bottom up. Music is created after the mount, because a folder made
    // earlier would be hidden beneath it, and the drive file is written before the table that is
    // given its path.
    void SetUp() override {
        card = std::make_unique<TmpfsMount>(dir / "card", 1024 * 1024);
        // A skip in SetUp keeps the test body from running, so the bodies can use api without
        // asking whether it was made.
        if (!card->Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << card->Reason();
        fs::create_directories(dir.Path() / "card/Music");
        test::WriteText(dir.Path() / "drives", "E: " + (dir / "card") + " removable\n");
        drives = std::make_unique<LiveDriveTable>(DriveSources{.driveFile = dir / "drives"});
        api = std::make_unique<LinuxWindowsApi>(*drives);
    }

    // Gives the text of the refusal, or an empty text if the hold was granted. The hold is not
    // stored, so it is let go at the end of the statement and does not disturb the next call.
    // Exceptions of other types pass through to the test.
    std::string Refusal(const std::string& folder) {
        try {
            api->HoldDestination(folder);
        } catch (const DestinationRefused& refused) {
            return refused.what();
        }
        return {};
    }

    // Members are destroyed from the last to the first: api, the drive table, the card's mount,
    // and then the folder that contains them. Another order would take the table away under api or
    // remove the folder while the card is still mounted.
    TempDir dir;
    std::unique_ptr<TmpfsMount> card;
    std::unique_ptr<LiveDriveTable> drives;
    std::unique_ptr<LinuxWindowsApi> api;
};

TEST_F(DestinationHoldTest, RefusesWhatIsNotAFolderOnTheCardOrIsHeldAlready) {
    fs::create_directories(dir.Path() / "elsewhere");
    // Linked lies on the card but leads to the computer's disk, while Same leads back to a folder
    // on the card. What counts is where a link ends, not that it is one.
    fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "card/Linked");
    fs::create_directory_symlink(dir.Path() / "card/Music", dir.Path() / "card/Same");
    EXPECT_EQ(Refusal("E:\\Missing"), "The destination folder does not exist.");
    EXPECT_NE(Refusal("E:\\Linked").find("leads off the removable disk"), std::string::npos);
    EXPECT_EQ(Refusal("E:\\Same"), "") << "a link that stays on the card is fine";
    {
        // Named so that it lives to the end of the block. The further holds come from this same
        // process and are refused all the same, so the exclusion works within a process too.
        const auto held = api->HoldDestination("E:\\Music");
        EXPECT_EQ(Refusal("E:\\Music"), "Another Velbrook is already copying into the destination folder.");
        EXPECT_EQ(Refusal("E:\\"), "Another Velbrook is already copying into the destination folder.")
            << "one run per card, whatever its folder";
    }
    EXPECT_EQ(Refusal("E:\\Music"), "") << "a finished run lets the folder go";
}

// A card taken out leaves its mount folder on the computer's disk: that
// folder's free space is not the card's.
TEST_F(DestinationHoldTest, ACardTakenOutHasNoFreeSpace) {
    // No hold is taken here, so the lookup of the letter alone has to notice that the card has
    // gone.
    DiskFreeSpace space;
    EXPECT_TRUE(api->GetDiskFreeSpaceA("E:\\", space));
    card.reset();
    EXPECT_FALSE(api->GetDiskFreeSpaceA("E:\\", space));
}

TEST_F(DestinationHoldTest, ACardThatIsTakenOutOrReplacedFailsTheCheck) {
    const auto held = api->HoldDestination("E:\\Music");
    EXPECT_NO_THROW(held->Verify());
    EXPECT_NO_THROW(held->FlushToDisk(""));
    // The hold stays alive across the unmount. The first card also has to be gone before another
    // is mounted at its folder.
    card.reset();
    EXPECT_THROW(held->Verify(), FileError);
    // Another card mounted at the same folder is not the card the run started on.
    TmpfsMount other(dir / "card", 1024 * 1024);
    // Without a second mount, the check below would fail the hold merely for the missing card and
    // say nothing about a replaced one.
    ASSERT_TRUE(other.Mounted());
    EXPECT_THROW(held->Verify(), FileError);
    // The path is a mount point again, so a lookup by path alone would call it removable. While
    // the hold lives, E: stands for the first card.
    EXPECT_EQ(api->GetDriveTypeA("E:"), DRIVE_NO_ROOT_DIR) << "the held letter names no other disk";
}

// Moving many files between two folders of the card reaches each folder once,
// and still refuses a link on the way and never replaces a file.
TEST_F(DestinationHoldTest, MovingManyFilesReplacesNothingAndRefusesALink) {
    // Each file contains its own name, so the checks below can tell whose b.mp3 they are reading.
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) test::WriteText(dir.Path() / "card/Music" / name, name);
    fs::create_directories(dir.Path() / "card/Music/Out");
    test::WriteText(dir.Path() / "card/Music/Out/b.mp3", "someone else's");
    fs::create_directories(dir.Path() / "elsewhere");
    fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "card/Music/Linked");
    const auto held = api->HoldDestination("E:\\Music");
    std::vector<std::string> told;
    // Called once per file with its index and, if the move failed, the error. It returns true
    // after the failure of b.mp3 as well, and the run goes on to c.mp3.
    const auto step = [&](std::size_t i, const FileError* failure) {
        told.push_back(std::to_string(i) + (failure ? " failed" : " moved"));
        return true;
    };
    held->MoveAll("E:\\Music\\", "E:\\Music\\Out\\", {"a.mp3", "b.mp3", "c.mp3"}, step);
    // Out already holds a b.mp3, so index 1 fails while its neighbours move. Both files called
    // b.mp3 keep their text, as the next two checks show.
    EXPECT_EQ(told, (std::vector<std::string>{"0 moved", "1 failed", "2 moved"}));
    EXPECT_EQ(test::ReadText(dir.Path() / "card/Music/Out/b.mp3"), "someone else's");
    EXPECT_EQ(test::ReadText(dir.Path() / "card/Music/b.mp3"), "b.mp3");
    // A folder that is a link refuses the whole call with an exception instead of reporting a
    // failed file to step. a.mp3 is a real candidate here, since the first call moved it to Out.
    EXPECT_THROW(held->MoveAll("E:\\Music\\Out\\", "E:\\Music\\Linked\\", {"a.mp3"}, step), DestinationRefused);
    EXPECT_TRUE(fs::exists(dir.Path() / "card/Music/Out/a.mp3")) << "nothing moved through the link";
    EXPECT_TRUE(fs::is_empty(dir.Path() / "elsewhere"));
}

// The staging folder is walked to once and kept open: a link swapped in for it
// later leads nothing off the card, and a staging folder removed and made
// again is the new one.
TEST_F(DestinationHoldTest, TheStagingFolderKeptOpenIsTheCardsOwn) {
    const fs::path music = dir.Path() / "card/Music";
    const std::string staging = std::string("E:\\Music\\") + kStagingFolder;
    const auto held = api->HoldDestination("E:\\Music");
    // Writes a file in the staging folder with its name as content, then commits it to Music under
    // that name.
    const auto copy = [&](const std::string& name) {
        PendingFile pending(*held, "E:\\Music\\" + name, staging + "\\" + name);
        pending.File().WriteAt(0, std::as_bytes(std::span(name)));
        pending.Commit();
    };
    held->MakeFolder(staging);
    copy("a.mp3");
    fs::create_directories(dir.Path() / "elsewhere");
    // The staging folder now answers to the name moved, and its old name is a link off the card.
    // Walking the path again would end in elsewhere, so b.mp3 comes out right only through the
    // folder opened earlier.
    fs::rename(music / kStagingFolder, music / "moved");
    fs::create_directory_symlink(dir.Path() / "elsewhere", music / kStagingFolder);
    copy("b.mp3");
    EXPECT_TRUE(fs::is_empty(dir.Path() / "elsewhere")) << "nothing written through the link";
    EXPECT_EQ(test::ReadText(music / "b.mp3"), "b.mp3");

    // fs::remove deletes the link and not the folder it points to, which frees the name for the
    // real staging folder.
    fs::remove(music / kStagingFolder);
    fs::rename(music / "moved", music / kStagingFolder);
    // Both copies were committed, so the folder is empty and can go. If it stayed, the next step
    // would not produce a new folder and the check at the end would show nothing.
    ASSERT_TRUE(held->RemoveEmptyFolder(staging));
    // The folder kept open until now has been deleted, so MakeFolder has to lead later files to
    // the one it creates here.
    held->MakeFolder(staging);
    {
        PendingFile waiting(*held, "E:\\Music\\c.mp3", staging + "\\c.mp3");
        // waiting is not committed and still in scope, so its temporary file is the single entry.
        EXPECT_EQ(std::distance(fs::directory_iterator(music / kStagingFolder), fs::directory_iterator{}), 1)
            << "written in the staging folder made again";
    }
}

TEST(LinuxWindowsApiTest, SameOrInsideFollowsLinks) {
    TempDir dir;
    TestHost host;
    fs::create_directories(dir.Path() / "Music/Pop");
    fs::create_directories(dir.Path() / "Musical");
    fs::create_directory_symlink(dir.Path() / "Music/Pop", dir.Path() / "pop-link");
    // Musical starts with the letters of Music, so comparing bare text would wrongly put it
    // inside. pop-link shows that links are followed first. A folder counts as inside itself, and
    // a missing one is inside nothing.
    const struct {
        const char* inner;
        const char* outer;
        bool inside;
    } cases[] = {
        {"Music", "Music", true},    {"Music/Pop", "Music", true},  {"pop-link", "Music", true},
        {"Musical", "Music", false}, {"Music", "Music/Pop", false}, {"missing", "Music", false},
    };
    for (const auto& [inner, outer, inside] : cases) {
        EXPECT_EQ(host.api->IsSameOrInside(TextOf(dir / inner), TextOf(dir / outer)), inside)
            << inner << " in " << outer;
    }
}

// A second mount of a folder is that folder, whichever of the two the texts name.
TEST(LinuxWindowsApiTest, SameOrInsideKnowsAFolderMountedTwice) {
    TempDir dir;
    TestHost host;
    fs::create_directories(dir.Path() / "card/Music/Pop");
    fs::create_directories(dir.Path() / "bound");
    // A bind mount shows the same folder at a second path without a link to follow, so resolving
    // links cannot make the two paths equal. Mounting needs privileges, hence the skip.
    if (::mount((dir / "card/Music").c_str(), (dir / "bound").c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "cannot bind-mount a folder here: " << std::strerror(errno);
    }
    // bound/Pop is card/Music/Pop by its other path and so lies in card/Music. card is the parent
    // of what bound shows, and a parent is not inside its child.
    const struct {
        const char* inner;
        const char* outer;
        bool inside;
    } cases[] = {
        {"card/Music", "bound", true},      {"card/Music/Pop", "bound", true}, {"bound/Pop", "card/Music", true},
        {"bound", "card/Music/Pop", false}, {"card", "bound", false},
    };
    for (const auto& [inner, outer, inside] : cases) {
        // EXPECT lets the loop run on to the unmount below, which has to happen before dir is
        // destroyed.
        EXPECT_EQ(host.api->IsSameOrInside(TextOf(dir / inner), TextOf(dir / outer)), inside)
            << inner << " in " << outer;
    }
    ::umount2((dir / "bound").c_str(), MNT_DETACH);
}

// A copy gets the permissions cp would give it: the source's, less the umask
// the program found when it started.
TEST(LinuxWindowsApiTest, CopiesAreGivenTheSourcesPermissionsLessTheUmask) {
    // The copy's mode is the source's with the mask's bits cleared: 0777 under 027 gives 0750,
    // while 0644 and 0600 have no bit that 022 would clear.
    const struct {
        std::uint32_t source;
        mode_t umask;
        fs::perms copy;
    } cases[] = {{0644, 022, fs::perms(0644)}, {0600, 022, fs::perms(0600)}, {0777, 027, fs::perms(0750)}};
    // umask can be read only by setting it. The 022 is replaced in the first round, and saved is
    // put back at the end because the mask belongs to the whole process.
    const mode_t saved = ::umask(022);
    for (const auto& [source, mask, copy] : cases) {
        ::umask(mask);
        TempDir dir;
        // Made after the mask is set, as the mask found at the start is the one that counts.
        TestHost host;
        PendingFile pending(*host.api, TextOf(dir / "song.mp3"));
        pending.File().GrantPermissions(source);
        pending.Commit();
        EXPECT_EQ(fs::status(dir.Path() / "song.mp3").permissions(), copy) << std::oct << source << " " << mask;
    }
    ::umask(saved);
}

TEST(LinuxWindowsApiTest, LocaleNumbers) {
    // The language and country decide; the encoding after the dot and the modifier after the @ do
    // not change the number. C and an empty name fall back to 1033, US English.
    EXPECT_EQ(LocaleIdFromName("ja_JP.UTF-8"), 1041u);
    EXPECT_EQ(LocaleIdFromName("de_DE@euro"), 1031u);
    EXPECT_EQ(LocaleIdFromName("C.UTF-8"), 1033u);
    EXPECT_EQ(LocaleIdFromName(""), 1033u);
    const char* saved = std::getenv("LC_ALL");
    // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string before = saved ? saved : "";
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    TestHost host;
    EXPECT_EQ(host.api->GetUserDefaultLCID(), kLocaleJapanese);
    // An unset variable is not the same as an empty one, so it is removed again instead of being
    // set to "".
    if (saved) {
        ::setenv("LC_ALL", before.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

}  // namespace
}  // namespace velbrook
