/*
 * Asks for the verdict on three destination paths, with the fixture's file system and disk passed
 * in, one path for each possible outcome tested.
 */
#include "copy_engine/DestinationCheck.h"

#include <filesystem>

#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;

class DestinationCheckTest : public test::EngineFixture {};

TEST_F(DestinationCheckTest, ARunStartsOnlyOnAFolderOfARemovableDisk) {
    // Card() is the host folder behind E:\, so this folder is found as E:\Music.
    fs::create_directories(Card() / "Music");
    EXPECT_EQ(CheckDestination("E:\\Music", fileSystem, disk), DestinationCheck::Usable);
    EXPECT_EQ(CheckDestination("E:\\None", fileSystem, disk), DestinationCheck::Missing);
    EXPECT_EQ(CheckDestination(MusicText(), fileSystem, disk), DestinationCheck::NotRemovable)
        << "the music folder is on a fixed disk";
}

}  // namespace
}  // namespace velbrook
