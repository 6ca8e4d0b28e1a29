#include "copy_engine/DryRun.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace velbrook {
namespace {

class DryRunTest : public test::EngineFixture {};

// A dry run counts the room of its copies and deletions in whole clusters,
// as the card does, and a copy waiting for its name takes its room too.
TEST_F(DryRunTest, CountsTheCardsClusters) {
    test::WriteFile(Card() / "old.mp3", 100, 1);
    // The real disk's free count moves with every other test running beside this one.
    disk.space = DiskFreeSpace{8, 512, 1000};
    DryRunDisk dry(disk);
    DiskFreeSpace space;
    const auto freeClusters = [&] {
        EXPECT_TRUE(dry.GetDiskFreeSpaceA("E:\\", space));
        return space.numberOfFreeClusters;
    };
    const std::int64_t start = freeClusters();
    const std::int64_t cluster = space.sectorsPerCluster * space.bytesPerSector;
    ASSERT_GT(cluster, 1);

    auto waiting = dry.CreateTemporaryBeside("E:\\a.mp3");
    const std::vector<std::byte> byte(1);
    waiting->WriteAt(cluster, byte);
    EXPECT_EQ(freeClusters(), start - 2) << "one byte past a cluster takes a second one, before the copy has its name";
    dry.PutInPlace(waiting->Path(), "E:\\a.mp3");
    EXPECT_EQ(freeClusters(), start - 2);
    dry.Record("E:\\b.mp3", 1);
    EXPECT_EQ(freeClusters(), start - 3);
    EXPECT_TRUE(dry.DeleteFileA("E:\\old.mp3"));
    EXPECT_EQ(freeClusters(), start - 2) << "a deleted song of 100 bytes gives back its cluster";
    EXPECT_TRUE(std::filesystem::exists(Card() / "old.mp3")) << "and stays on the card";
    EXPECT_FALSE(dry.Exists("E:\\old.mp3"));
}

}  // namespace
}  // namespace velbrook
