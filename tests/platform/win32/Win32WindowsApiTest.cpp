/*
 * Runs the Windows layer against real drives, files and folders, partly in a temporary folder and
 * partly on a test card mapped as E:. Without that card every test of the fixture is skipped. The
 * central sequence is that of a copy: create a temporary file beside the target, write, flush,
 * close, then put it in place under the final name. Reads must fill the whole buffer or fail with
 * FileError, and a destination folder stays held for as long as the object returned by
 * HoldDestination lives.
 */
#include "platform/win32/Win32WindowsApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/win32/Win32Headers.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// Turns a path into UTF-8 text with backslashes, the form the api calls take.
std::string Text(const fs::path& path) {
    const std::u8string text = fs::path(path).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

class Win32WindowsApiTest : public testing::Test {
protected:
    // The variable must be exactly "E:", because the tests name that drive literally and create
    // folders on it.
    void SetUp() override {
        const char* card = std::getenv("VELBROOK_TEST_CARD");
        if (!card || std::string(card) != "E:")
            GTEST_SKIP() << "VELBROOK_TEST_CARD is not E:, so no test card is mapped";
    }

    TempDir dir;
    Win32WindowsApi api;
};

TEST_F(Win32WindowsApiTest, DrivesAnswerForTheirRootsOnly) {
    EXPECT_EQ(api.GetDriveTypeA("E:"), DRIVE_REMOVABLE);
    EXPECT_EQ(api.GetDriveTypeA("e:\\"), DRIVE_REMOVABLE);
    EXPECT_EQ(api.GetDriveTypeA("C:\\"), DRIVE_FIXED);
    // Only a root has a drive type: a folder below it and an empty text both count as no root.
    EXPECT_EQ(api.GetDriveTypeA("E:\\Music"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(api.GetDriveTypeA(""), DRIVE_NO_ROOT_DIR);
    // Bit 0 stands for A:, so E: is bit 4, the mask 16.
    EXPECT_TRUE(api.GetLogicalDrives() & (1u << 4));
    DiskFreeSpace space;
    ASSERT_TRUE(api.GetDiskFreeSpaceA("E:\\", space));
    EXPECT_GT(space.sectorsPerCluster * space.bytesPerSector, 0);
    EXPECT_GT(space.numberOfFreeClusters, 0);
    EXPECT_FALSE(api.GetDiskFreeSpaceA("E:\\Music", space));
    // Starts with a text the card's label should not be, so that a call which succeeds without
    // filling it in is noticed.
    std::string label = "old";
    EXPECT_TRUE(api.GetVolumeInformationA("E:", label));
    EXPECT_NE(label, "old");
}

TEST_F(Win32WindowsApiTest, TheProgramKnowsItsOwnName) {
    // The name comes without folder and extension, so the test program has to be built as
    // test_win32.exe.
    EXPECT_EQ(api.ProgramBaseName(), "test_win32");
    EXPECT_TRUE(api.FindOrdinaryFile(api.ProgramFolder() + "\\test_win32.exe"));
}

// A copy read back past the cache: reads start and end anywhere, though the
// disk takes whole sectors only.
TEST_F(Win32WindowsApiTest, ACopyIsReadBackPastTheCacheAtAnyOffset) {
    const fs::path folder = dir.Path() / "card";
    fs::create_directories(folder);
    // song.mp3 does not exist here; the name only tells in which folder the temporary file goes.
    auto file = api.CreateTemporaryBeside(Text(folder / "song.mp3"));
    std::string bytes(10000, '\0');
    // The pattern repeats every 251 bytes, which does not divide a sector size, so data from a
    // wrong sector differs: byte 0 is 0, while byte 4096 is 28672 % 251 = 58.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    file->WriteAt(0, std::as_bytes(std::span(bytes)));
    file->Flush();
    // Must come after the flush and before the reads: otherwise the comparison could be met from
    // memory and prove nothing about the disk.
    file->ForgetCached();
    // The whole file, two bytes across the 4096 boundary, a read from mid-sector to the end of the
    // file, and the last byte alone. 10000 is no multiple of 512, so the last sector is only
    // partly filled.
    for (const auto& [offset, length] : {std::pair{0, 10000}, {4095, 2}, {5000, 5000}, {9999, 1}}) {
        std::string back(static_cast<std::size_t>(length), '\0');
        file->ReadAt(offset, std::as_writable_bytes(std::span(back)));
        EXPECT_EQ(back, bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length))) << offset;
    }
    std::string past(2, '\0');
    // Bytes 9999 and 10000 are asked for, but the last one is 9999.
    EXPECT_THROW(file->ReadAt(9999, std::as_writable_bytes(std::span(past))), FileError);
    // Taken before Close, as the path is needed afterwards to delete the file.
    const std::string temporary = file->Path();
    file->Close();
    EXPECT_TRUE(api.DeleteFileA(temporary)) << "no handle is left open";
}

TEST_F(Win32WindowsApiTest, CopiesAreWrittenUnderATemporaryNameAndReplaceTheirTarget) {
    const fs::path folder = dir.Path() / "card";
    fs::create_directories(folder);
    // An old target of 10 bytes, so that the length of 5000 checked later can only come from the
    // replacement.
    WriteFile(folder / "song.mp3", 10, 1);
    const std::string target = Text(folder / "song.mp3");
    auto file = api.CreateTemporaryBeside(target);
    const std::string temporary = file->Path();
    EXPECT_TRUE(fs::path(temporary).filename().string().starts_with(".velbrook-")) << temporary;
    EXPECT_TRUE(temporary.ends_with(".tmp"));
    const std::string bytes(5000, 'x');
    file->WriteAt(0, std::as_bytes(std::span(bytes)));
    file->Flush();
    // The handle is closed before the rename, since Windows can refuse to rename a file that is
    // still open.
    file->Close();
    api.PutInPlace(temporary, target);
    EXPECT_EQ(api.FileLength(target), 5000);
    // The temporary name is gone, so the file was moved and not copied.
    EXPECT_FALSE(fs::exists(fs::u8path(temporary)));
    auto reading = api.OpenForReading(target);
    std::string back(5000, '\0');
    reading->ReadAt(0, std::as_writable_bytes(std::span(back)));
    EXPECT_EQ(back, bytes);
    EXPECT_THROW(reading->ReadAt(4999, std::as_writable_bytes(std::span(back).subspan(0, 2))), FileError)
        << "a file that ends early is a failure, not a short read";
}

TEST_F(Win32WindowsApiTest, FailuresCarryTheirKind) {
    // Caught by hand because EXPECT_THROW checks only the type, while here the scope and cause
    // matter. FAIL() returns from the test if nothing was thrown.
    try {
        api.OpenForReading(Text(dir.Path() / "missing.mp3"));
        FAIL();
    } catch (const FileError& error) {
        EXPECT_EQ(error.scope, FailureScope::SourceFile);
        EXPECT_EQ(error.cause, FailureCause::Other) << "a missing file is no read error";
    }
    try {
        api.OpenForReading(Text(dir.Path()) + "\\bad\xFF.mp3");
        FAIL();
    } catch (const FileError& error) {
        EXPECT_EQ(error.scope, FailureScope::SourceFile) << "a text that is not UTF-8 is never mangled into a name";
    }
    EXPECT_THROW(api.CreateTemporaryBeside(Text(dir.Path() / "no/such/folder/a.mp3")), FileError);
    EXPECT_FALSE(api.DeleteFileA(Text(dir.Path() / "missing.mp3")));
}

TEST_F(Win32WindowsApiTest, ADestinationIsHeldByOneRunAtATime) {
    fs::create_directories("E:\\HeldMusic");
    {
        // The inner block sets how long the folder is held: the hold is released at its closing
        // brace, and the checks after it rely on that.
        auto hold = api.HoldDestination("E:\\HeldMusic");
        try {
            // A second hold is refused even within the same process, so one test program is enough
            // to show it.
            api.HoldDestination("E:\\HeldMusic");
            FAIL();
        } catch (const DestinationRefused& refused) {
            EXPECT_STREQ(refused.what(), "Another Velbrook is already copying into the destination folder.");
        }
        hold->Verify();
        hold->FlushToDisk("");
        EXPECT_FALSE(::RemoveDirectoryW(L"E:\\HeldMusic")) << "a held folder cannot be removed";
    }
    EXPECT_NO_THROW(api.HoldDestination("E:\\HeldMusic")) << "ending a run frees its folder";
    EXPECT_THROW(api.HoldDestination("E:\\NoSuchFolder"), DestinationRefused);
    // This works only because the hold taken inside EXPECT_NO_THROW was a temporary and has
    // already been released.
    fs::remove("E:\\HeldMusic");
}

TEST_F(Win32WindowsApiTest, SameOrInsideFollowsTheFolders) {
    fs::create_directories(dir.Path() / "Music/Sub");
    const std::string music = Text(dir.Path() / "Music");
    struct Case {
        std::string inner, outer;
        bool expected;
    };
    // "Musical" begins with the text "Music" but is another folder, and "Sub" reached through ".."
    // is still inside, so comparing the texts would get both wrong. A folder that does not exist
    // is inside nothing.
    for (const Case& c :
         {Case{music, music, true}, Case{music + "\\Sub", music, true}, Case{music, music + "\\Sub", false},
          Case{music + "\\..\\Music\\Sub", music, true}, Case{Text(dir.Path() / "Musical"), music, false},
          Case{music, "E:\\", false}, Case{music + "\\Missing", music, false}}) {
        EXPECT_EQ(api.IsSameOrInside(c.inner, c.outer), c.expected) << c.inner << " in " << c.outer;
    }
    // Letter case does not tell folders apart on Windows.
    std::string upper = music;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // the bytes of non-ASCII letters can be.
    for (auto& letter : upper) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    EXPECT_TRUE(api.IsSameOrInside(upper, music));
}

}  // namespace
}  // namespace velbrook
