#include "platform/common/FileCopyHistory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cards/TmpfsMount.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TmpfsMount;

// What a history file holds is read back; what stands in its place is not.
TEST(FileCopyHistoryTest, KeepsWhatItIsGivenAndReadsOnlyAPlainFile) {
    TempDir dir;
    FileCopyHistory history((dir / "copied"));
    history.Keep("uuid:1234;E:\\", {"C:\\music\\a.mp3", "C:\\music\\b.mp3"});
    EXPECT_EQ(history.Copied("uuid:1234;E:\\"),
              (std::unordered_set<std::string>{"C:\\music\\a.mp3", "C:\\music\\b.mp3"}));
    EXPECT_TRUE(history.Copied("uuid:other;E:\\").empty());
    // A FIFO where the file was would hold the run in open() for ever.
    for (const auto& entry : fs::directory_iterator(dir.Path() / "copied")) {
        fs::remove(entry.path());
        ASSERT_EQ(::mkfifo(entry.path().c_str(), 0600), 0);
    }
    EXPECT_TRUE(history.Copied("uuid:1234;E:\\").empty());
}

TEST(FileCopyHistoryTest, AFullDiskLeavesNoHalfWrittenFile) {
    TempDir dir;
    TmpfsMount disk((dir / "copied"), 16 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.Reason();
    FileCopyHistory history((dir / "copied"));
    std::unordered_set<std::string> many;
    for (int i = 0; i < 2000; ++i) many.insert("C:\\music\\song number " + std::to_string(i) + ".mp3");
    EXPECT_THROW(history.Keep("uuid:1234;E:\\", many), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(dir.Path() / "copied")) << "no .new file is left";
}

}  // namespace
}  // namespace velbrook
