/*
 * Checks the key that a card's copy history goes under: the card's identity, a bar, then the
 * folder in upper case without its drive or trailing backslashes.
 */
#include "copy_engine/HistoryKey.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct KeyRow {
    const char* name;
    const char* identity;
    const char* folder;
    const char* key;
};

class HistoryKeyTest : public testing::TestWithParam<KeyRow> {};

// One card keeps one memory per folder, however the folder's text is written.
TEST_P(HistoryKeyTest, NamesTheFolderOnItsCard) {
    EXPECT_EQ(CopyHistoryKey(GetParam().identity, GetParam().folder), GetParam().key);
}

// "E:\Music\\" loses its drive and both end slashes and gives MUSIC, the same as "F:\MUSIC", so a
// new drive letter does not lose the memory. A root folder still gives a key, ending in the bar; a
// missing identity or folder gives an empty one.
INSTANTIATE_TEST_SUITE_P(Folders, HistoryKeyTest,
                         testing::Values(KeyRow{"Root", "1234-ABCD", "E:\\", "1234-ABCD|"},
                                         KeyRow{"RootWithoutSlash", "1234-ABCD", "E:", "1234-ABCD|"},
                                         KeyRow{"Folder", "1234-ABCD", "E:\\Music", "1234-ABCD|MUSIC"},
                                         KeyRow{"TrailingSlashes", "1234-ABCD", "E:\\Music\\\\", "1234-ABCD|MUSIC"},
                                         KeyRow{"OtherLetter", "1234-ABCD", "F:\\MUSIC", "1234-ABCD|MUSIC"},
                                         KeyRow{"Nested", "1234-ABCD", "E:\\Car\\Rock", "1234-ABCD|CAR\\ROCK"},
                                         KeyRow{"NoIdentity", "", "E:\\Music", ""},
                                         KeyRow{"NoFolder", "1234-ABCD", "", ""}),
                         [](const testing::TestParamInfo<KeyRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velbrook
