#include "copy_engine/Capacity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;

class CapacityTest : public EngineFixture {
protected:
    void FreeBytes(std::int64_t bytes, std::int64_t clusterBytes = 512) {
        // Rounds down to whole clusters of 512-byte sectors: 1048576 bytes in clusters of 32768
        // become {64, 512, 32}.
        disk.space = DiskFreeSpace{clusterBytes / 512, 512, bytes / clusterBytes};
    }
    // A run's measure of the view's request as it stands now.
    Capacity& Measured() {
        request_ = view.Request();
        // Replaces the Capacity of the last call, so a reference from an earlier Measured() must
        // not be kept.
        capacity_.emplace(context, group_, request_);
        return *capacity_;
    }

private:
    CommitGroup group_;
    RunRequest request_;
    std::optional<Capacity> capacity_;
};

TEST_F(CapacityTest, FreeMegabytesFromClusterCounts) {
    // 64 x 512 x 57600 bytes are 1800 MB of 1048576 bytes.
    disk.space = DiskFreeSpace{64, 512, 57600};
    view.destination = "E:\\Music";
    EXPECT_EQ(Measured().GetFreeSpaceMB(), 1800);
    Measured().ShowFreeSpace();
    EXPECT_EQ(view.freeMegabytes, 1800);
    EXPECT_EQ(CardFreeSpaceMB(disk, "E:\\Music"), 1800) << "the window's box between runs";
    view.destination = "e:\\music";
    EXPECT_EQ(Measured().GetFreeSpaceMB(), 1800);
    view.destination = "E:\\NoSuchFolder";
    EXPECT_EQ(Measured().GetFreeSpaceMB(), 1800);
}

TEST_F(CapacityTest, HalvesRoundToEven) {
    // A half goes to the even neighbour: 1.5 MB and 2.5 MB both give 2, and 0.5 MB gives 0.
    const std::pair<std::int64_t, std::int32_t> cases[] = {{524288, 0},  {1572864, 2},        {2621440, 2},
                                                           {3670016, 4}, {1048576 + 1024, 1}, {0, 0}};
    for (const auto& [bytes, megabytes] : cases) {
        FreeBytes(bytes);
        EXPECT_EQ(Measured().GetFreeSpaceMB(), megabytes) << bytes << " bytes";
    }
}

TEST_F(CapacityTest, NotRemovableGivesZeroAndRefusesEveryFile) {
    test::WriteFile(Music() / "a.mp3", 100);
    for (const char* destination : {"C:\\Music", "", "\\\\server\\share", "1:\\"}) {
        view.destination = destination;
        EXPECT_EQ(Measured().GetFreeSpaceMB(), 0) << destination;
        EXPECT_FALSE(Measured().CanCopy(MusicText("a.mp3"))) << destination;
    }
    view.destination = "C:\\Music";
    Measured().ShowFreeSpace();
    EXPECT_EQ(view.freeMegabytes, 0);
    EXPECT_EQ(CardFreeSpaceMB(disk, "C:\\Music"), 0);
}

TEST_F(CapacityTest, FileMustBeStrictlySmallerThanTheRoom) {
    test::WriteFile(Music() / "A/Song.mp3", 1048576);
    const std::string song = MusicText("A\\Song.mp3");
    // 32 clusters are exactly the file's 1048576 bytes, which is refused; one cluster more lets it
    // in.
    FreeBytes(32 * 32768, 32768);
    EXPECT_FALSE(Measured().CanCopy(song));
    FreeBytes(33 * 32768, 32768);
    EXPECT_TRUE(Measured().CanCopy(song));
    // The name is trimmed for the target, but the length is read from the path as passed.
    EXPECT_FALSE(Measured().CanCopy(" " + song + " "));
}

TEST_F(CapacityTest, NamesakeOnTheCardOrMissingSourceRefuses) {
    test::WriteFile(Music() / "A/Song.mp3", 1000);
    FreeBytes(1 << 30);
    EXPECT_TRUE(Measured().CanCopy(MusicText("A\\Song.mp3")));
    test::WriteFile(Card() / "Song.mp3", 1);
    EXPECT_FALSE(Measured().CanCopy(MusicText("A\\Song.mp3")));
    EXPECT_FALSE(Measured().CanCopy(MusicText("A\\Gone.mp3")));
}

TEST_F(CapacityTest, LargeFilesAreMeasuredInSixtyFourBits) {
    const fs::path big = Music() / "big.mp3";
    { std::ofstream(big).put('x'); }
    // 3 GB is beyond a signed 32-bit length, which would turn negative and seem to fit anywhere.
    // Resizing sets the length without writing that much data. The two rooms, 2560 and 3584 MB,
    // lie on either side of 3072.
    fs::resize_file(big, 3ull << 30);
    FreeBytes(2560ll << 20);
    EXPECT_FALSE(Measured().CanCopy(MusicText("big.mp3")));
    FreeBytes(3584ll << 20);
    EXPECT_TRUE(Measured().CanCopy(MusicText("big.mp3")));
}

// While a run tracks its writes, each copy's clusters are taken off the last
// measurement instead of asking the drive (a round trip to a FUSE driver);
// once a question comes near what the estimate leaves, the drive is asked again.
TEST_F(CapacityTest, WritesAreCountedUntilAQuestionComesNearTheEstimate) {
    const auto song = [this](const char* name, std::int64_t megabytes) {
        { std::ofstream(Music() / name).put('x'); }
        fs::resize_file(Music() / name, static_cast<std::uintmax_t>(megabytes) << 20);
        return MusicText(name);
    };
    const std::string small = song("small.mp3", 10);
    const std::string nearlyAll = song("nearly-all.mp3", 922);
    view.destination = "E:\\Music";
    FreeBytes(1024ll << 20, 32768);
    Capacity& capacity = Measured();
    capacity.TrackWrites();
    EXPECT_EQ(capacity.GetFreeSpaceMB(), 1024);

    // Another writer takes 124 MB the estimate cannot see.
    FreeBytes(900ll << 20, 32768);
    capacity.Wrote((100ll << 20) + 1);
    EXPECT_EQ(capacity.GetFreeSpaceMB(), 924) << "100 MB and one cluster are counted, the drive not asked";
    EXPECT_TRUE(capacity.CanCopy(small));
    EXPECT_FALSE(capacity.CanCopy(nearlyAll)) << "a song of nearly all the estimate has the drive measured";
    EXPECT_EQ(capacity.GetFreeSpaceMB(), 900) << "and the measurement serves from there on";

    capacity.Wrote(10ll << 20);
    FreeBytes(500ll << 20, 32768);
    capacity.Invalidate();
    EXPECT_EQ(capacity.GetFreeSpaceMB(), 500) << "a group put in place is measured again";
}

TEST_F(CapacityTest, RealTmpfsCard) {
    if (!MountCard(8 << 20)) GTEST_SKIP() << MountRefusal();
    EXPECT_EQ(Measured().GetFreeSpaceMB(), 8);
    test::WriteFile(Card() / "x.bin", 3 << 20);
    EXPECT_EQ(Measured().GetFreeSpaceMB(), 5);
}

}  // namespace
}  // namespace velbrook
