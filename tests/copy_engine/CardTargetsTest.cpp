#include "copy_engine/CardTargets.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

TEST(CardTargetsTest, NumberedFoldersFillInOrderAndKnowTheNamesInEachOther) {
    CardTargets targets("E:\\Music\\", {.safeNames = true}, true);
    targets.UseNumberedFolders(2, {"001\\a.mp3", "001\\b.mp3", "002\\c.mp3", "loose.mp3"});
    EXPECT_EQ(targets.TargetOf("D:\\x:y.mp3"), "E:\\Music\\002\\x_y.mp3") << "001 is full; the name is made safe";
    EXPECT_TRUE(targets.NameElsewhereOnCard("D:\\Other\\A.MP3"));
    EXPECT_FALSE(targets.NameElsewhereOnCard("D:\\d.mp3"));
    targets.Added("E:\\Music\\002\\d.mp3");
    EXPECT_TRUE(targets.NameElsewhereOnCard("D:\\Else\\d.mp3"));
    EXPECT_EQ(targets.TargetOf("D:\\e.mp3"), "E:\\Music\\003\\e.mp3");
    EXPECT_FALSE(targets.AllFoldersFull());
}

TEST(CardTargetsTest, WithoutNumberedFoldersSongsLandInTheDestination) {
    CardTargets targets("E:\\", {}, true);
    EXPECT_EQ(targets.TargetOf("D:\\Pop\\a.mp3"), "E:\\a.mp3");
    EXPECT_FALSE(targets.NameElsewhereOnCard("D:\\a.mp3")) << "the survey's names decide there";
}

// With card-safe names off, a name the card would refuse or alter is known
// before a byte is written; a card that takes any name refuses none.
TEST(CardTargetsTest, ANameTheCardRefusesIsKnownBeforeCopying) {
    EXPECT_TRUE(CardTargets("E:\\", {}, true).RefusesName("D:\\a:b.mp3"));
    EXPECT_FALSE(CardTargets("E:\\", {}, true).RefusesName("D:\\ab.mp3"));
    EXPECT_FALSE(CardTargets("E:\\", {.safeNames = true}, true).RefusesName("D:\\a:b.mp3"));
    EXPECT_FALSE(CardTargets("E:\\", {}, false).RefusesName("D:\\a:b.mp3"));
}

}  // namespace
}  // namespace velbrook
