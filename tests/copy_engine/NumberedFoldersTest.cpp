/*
 * Checks the names of numbered folders and the filler that picks a folder for each song. Current
 * gives the folder for the next song, or 0 when none is left. Added has to follow each song
 * placed, since it is what moves the filler on.
 */
#include "copy_engine/NumberedFolders.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

TEST(NumberedFoldersTest, OnlyThreeDigitsFrom001To999Count) {
    for (const char* name : {"001", "042", "999"}) EXPECT_TRUE(IsNumberedFolderName(name)) << name;
    for (const char* name : {"000", "1", "01", "1000", "0a1", "", "abc"})
        EXPECT_FALSE(IsNumberedFolderName(name)) << name;
    EXPECT_EQ(NumberedFolderName(7), "007");
    EXPECT_EQ(NumberedFolderName(999), "999");
}

TEST(NumberedFoldersTest, TheFillerSkipsFullFoldersAndEndsAfter999) {
    // Two songs fit in a folder; each pair is a folder's number and the songs already in it.
    FolderFiller filler(2, {{1, 2}, {2, 1}, {999, 1}});
    EXPECT_EQ(filler.Current(), 2) << "001 is full already";
    filler.Added();
    EXPECT_EQ(filler.Current(), 3);
    int added = 0;
    while (filler.Current() != 0) {
        filler.Added();
        ++added;
    }
    // 996 folders of two songs make 1992, and the last place in 999 makes 1993.
    EXPECT_EQ(added, 996 * 2 + 1) << "003 to 998 take two songs each, 999 one more";
}

TEST(NumberedFoldersTest, TheFillerStopsAtThePlayersLastFolder) {
    FolderFiller filler(2, {{1, 1}}, 3);
    int added = 0;
    while (filler.Current() != 0) {
        filler.Added();
        ++added;
    }
    EXPECT_EQ(added, 5) << "one more in 001, two each in 002 and 003";
    EXPECT_EQ(FolderFiller(2, {}, 5000).LastFolder(), 999) << "never past 999";
}

}  // namespace
}  // namespace velbrook
