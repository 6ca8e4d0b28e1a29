/*
 * Exercises the scripting file system object on real files in a temporary folder. Tests make files
 * by host path, then address them by the drive text that Text() derives, so each call also passes
 * through the drive mapping. Expected failures come as exceptions of a particular type, and the
 * factory test checks which identifiers yield an object.
 */
#include "platform/linux/LinuxFileSystemObject.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestHost.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TestHost;
using test::TextOf;

std::vector<std::string> Paths(const std::vector<FsItem>& items) {
    std::vector<std::string> paths;
    for (const auto& item : items) paths.push_back(item.Path);
    return paths;
}

class FsoTest : public testing::Test {
protected:
    TempDir dir;
    TestHost host;
    // Made from `host`, so it has to be declared after it.
    std::unique_ptr<FileSystemObject> fso = host.factory->CreateFileSystemObject("scripting.filesystemobject");
    std::string Text(const std::string& name) { return TextOf(dir / name); }
};

TEST_F(FsoTest, EnumerationsAreSortedAndLinksToFoldersAreFolders) {
    test::WriteFile(dir.Path() / "b.mp3", 1);
    test::WriteFile(dir.Path() / "a.mp3", 1);
    test::WriteFile(dir.Path() / ".hidden.wma", 1);
    // A backslash separates folders in drive text, so this name cannot be written as one. The file
    // is therefore absent from the list expected below.
    test::WriteFile(dir.Path() / "odd\\name.mp3", 1);
    fs::create_directories(dir.Path() / "Zed");
    fs::create_directories(dir.Path() / "Alpha");
    fs::create_directory_symlink(dir.Path() / "Alpha", dir.Path() / "Linked");
    const auto folder = fso->GetFolder(Text(""));
    EXPECT_EQ(folder->Path(), TextOf(dir.Path().string()));
    EXPECT_EQ(Paths(folder->SubFolders()), (std::vector<std::string>{Text("Alpha"), Text("Linked"), Text("Zed")}));
    EXPECT_EQ(Paths(folder->Files()), (std::vector<std::string>{Text(".hidden.wma"), Text("a.mp3"), Text("b.mp3")}));
    // The two paths differ, but the link and its target are one folder and must share an identity,
    // by which a caller can notice that it has been there already.
    EXPECT_EQ(fso->GetFolder(Text("Linked"))->Identity(), fso->GetFolder(Text("Alpha"))->Identity());
}

TEST_F(FsoTest, ExistenceTests) {
    test::WriteFile(dir.Path() / "a.mp3", 1);
    EXPECT_TRUE(fso->FileExists(Text("a.mp3")));
    EXPECT_FALSE(fso->FileExists(Text("")));
    EXPECT_TRUE(fso->FolderExists(Text("")));
    EXPECT_FALSE(fso->FolderExists(Text("a.mp3")));
    // No drive has this letter, and the answer is a plain false. GetFolder() on a missing folder
    // throws instead.
    EXPECT_FALSE(fso->FolderExists("Q:\\"));
    EXPECT_THROW(fso->GetFolder(Text("missing")), ScriptingError);
    EXPECT_FALSE(IsValidFolder("\\\\server\\share", *fso));
    EXPECT_FALSE(IsValidFolder("", *fso));
    EXPECT_TRUE(IsValidFolder(Text(""), *fso));
}

TEST_F(FsoTest, CopyReplacesTheWholeFileAndDeleteRemovesIt) {
    test::WriteFile(dir.Path() / "short.mp3", 1000, 1);
    // The target is much longer than the source: if the copy wrote over it without cutting it,
    // 4,999,000 old bytes would remain after the first 1,000.
    test::WriteFile(dir.Path() / "long.mp3", 5000000, 2);
    fso->CopyFile(Text("short.mp3"), Text("long.mp3"), true);
    EXPECT_EQ(test::ReadText(dir.Path() / "long.mp3"), test::ReadText(dir.Path() / "short.mp3"));
    EXPECT_THROW(fso->CopyFile(Text("short.mp3"), Text("long.mp3"), false), ScriptingError);
    // A missing source raises FileError, while a target that may not be replaced raises
    // ScriptingError. The next check shows that the failed copy leaves no empty target behind.
    EXPECT_THROW(fso->CopyFile(Text("missing.mp3"), Text("x.mp3"), true), FileError);
    EXPECT_FALSE(fs::exists(dir.Path() / "x.mp3"));
    fso->DeleteFile(Text("long.mp3"));
    EXPECT_FALSE(fs::exists(dir.Path() / "long.mp3"));
    EXPECT_THROW(fso->DeleteFile(Text("long.mp3")), ScriptingError);
}

TEST(ObjectFactoryTest, CreatesByIdentifierAndCanBeMadeToFail) {
    TestHost host;
    EXPECT_NE(host.factory->CreateFileSystemObject("Scripting.FileSystemObject"), nullptr);
    EXPECT_NE(host.factory->CreateShellObject("WScript.Shell"), nullptr);
    // An identifier of the wrong kind gives null and does not throw.
    EXPECT_EQ(host.factory->CreateShellObject("Scripting.FileSystemObject"), nullptr);
    // The second argument lists the identifiers this host refuses. Only the shell is refused, so
    // the file system object can still be made.
    TestHost refusing("", {"WSCRIPT.SHELL"});
    EXPECT_EQ(refusing.factory->CreateShellObject("WSCRIPT.SHELL"), nullptr);
    EXPECT_NE(refusing.factory->CreateFileSystemObject("Scripting.FileSystemObject"), nullptr);
}

}  // namespace
}  // namespace velbrook
