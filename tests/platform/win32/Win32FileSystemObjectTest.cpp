/*
 * Runs the file system object against real folders and files on Windows, with names passed as
 * UTF-8 text. Each test builds its files in its own temporary folder through std::filesystem, then
 * looks at them through the object, so the two views check each other. Failures are expected as
 * ScriptingError. Tests that need something the machine may not offer, such as an empty drive F:,
 * skip themselves.
 */
#include "platform/win32/Win32FileSystemObject.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/Win32Headers.h"
#include "platform/win32/Win32WindowsApi.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

class Win32FileSystemObjectTest : public testing::Test {
protected:
    // Gives a path as the object expects it: backslashes for separators and UTF-8 in a plain
    // std::string. make_preferred changes the path in place, hence the copy.
    std::string Text(const fs::path& path) const {
        const std::u8string text = fs::path(path).make_preferred().u8string();
        return std::string(text.begin(), text.end());
    }

    TempDir dir;
    // Declared before fso, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    Win32WindowsApi api;
    Win32FileSystemObject fso{api};
};

TEST_F(Win32FileSystemObjectTest, ListsFoldersAndFilesApartAndSorted) {
    for (const char* name : {"b.mp3", "A.wma", "\xC3\xA9t\xC3\xA9.mp3", "Sub2/x.mp3", "Sub1/y.mp3"}) {
        WriteFile(dir.Path() / fs::u8path(name), 10);
    }
    // The added backslash must be gone from Path() again, since paths of children are built below
    // it.
    const auto folder = fso.GetFolder(Text(dir.Path()) + "\\");
    EXPECT_EQ(folder->Path(), Text(dir.Path())) << "no trailing backslash but on a root";
    const FolderListing listing = folder->List();
    EXPECT_EQ(listing.folders, (std::vector<std::string>{"Sub1", "Sub2"}));
    EXPECT_EQ(listing.files, (std::vector<std::string>{"A.wma", "b.mp3", "\xC3\xA9t\xC3\xA9.mp3"}));
    // The index counts from 0 in sorted order: A.wma is 0 and b.mp3 is 1.
    EXPECT_EQ(folder->Files().at(1).Path, Text(dir.Path() / "b.mp3"));
    // Identity follows the folder and not its spelling, so "Sub1" and "SUB1" are the same one.
    EXPECT_EQ(folder->SubFolder("Sub1")->Identity(), fso.GetFolder(Text(dir.Path() / "SUB1"))->Identity());
    EXPECT_NE(folder->SubFolder("Sub1")->Identity(), folder->SubFolder("Sub2")->Identity());
    EXPECT_THROW(fso.GetFolder(Text(dir.Path() / "b.mp3")), ScriptingError) << "a file is no folder";
    EXPECT_THROW(folder->SubFolder("Missing"), ScriptingError);
}

TEST_F(Win32FileSystemObjectTest, ANameThatIsNotValidUtf16IsLeftOut) {
    const std::wstring folder = fs::path(dir.Path()).make_preferred().wstring();
    // A high surrogate followed by "." instead of a low one: the name has no UTF-8 form, so it
    // could not be handed out as text.
    const std::wstring broken = folder + L"\\bad" + wchar_t(0xD800) + L".mp3";
    const HANDLE file = ::CreateFileW(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system refuses such a name itself";
    ::CloseHandle(file);
    // A valid neighbour shows that the broken name is left out alone and does not end the listing.
    WriteFile(dir.Path() / "good.mp3", 10);
    EXPECT_EQ(fso.GetFolder(Text(dir.Path()))->List().files, std::vector<std::string>{"good.mp3"});
}

TEST_F(Win32FileSystemObjectTest, AnEmptyDriveRootIsAnEmptyFolder) {
    if (!fso.FolderExists("F:\\")) GTEST_SKIP() << "no empty drive F: is mapped";
    // Windows reads a bare "F:" as the current folder of that drive; the object takes it as the
    // root, as the path checked below shows.
    const FolderListing listing = fso.GetFolder("F:")->List();
    EXPECT_TRUE(listing.folders.empty());
    EXPECT_TRUE(listing.files.empty());
    EXPECT_EQ(fso.GetFolder("F:")->Path(), "F:\\");
}

TEST_F(Win32FileSystemObjectTest, ExistsDeleteAndCopy) {
    WriteFile(dir.Path() / "a.mp3", 3000, 7);
    const std::string a = Text(dir.Path() / "a.mp3");
    const std::string b = Text(dir.Path() / "b.mp3");
    EXPECT_TRUE(fso.FileExists(a));
    EXPECT_FALSE(fso.FolderExists(a));
    EXPECT_TRUE(fso.FolderExists(Text(dir.Path())));
    EXPECT_FALSE(fso.FileExists(Text(dir.Path())));
    fso.CopyFile(a, b, false);
    EXPECT_EQ(test::ReadText(dir.Path() / "b.mp3"), test::ReadText(dir.Path() / "a.mp3"));
    // With false as the last argument an existing target is an error, and b.mp3 exists since the
    // copy above.
    EXPECT_THROW(fso.CopyFile(a, b, false), ScriptingError);
    fso.DeleteFile(b);
    EXPECT_FALSE(fso.FileExists(b));
    EXPECT_THROW(fso.DeleteFile(b), ScriptingError);
    EXPECT_TRUE(IsValidFolder(Text(dir.Path()), fso));
}

}  // namespace
}  // namespace velbrook
