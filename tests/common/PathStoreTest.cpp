/*
 * Fills a PathStore with 40,001 paths, one of them 3 MiB long, and checks that indexes follow the
 * order of adding and that one past the end throws.
 */
#include "common/PathStore.h"

#include <gtest/gtest.h>

#include <string>

namespace velbrook {
namespace {

TEST(PathStoreTest, EveryPathReadsBackAcrossBlocks) {
    PathStore store;
    const std::string huge(3 << 20, 'h');  // larger than a block
    for (int i = 0; i < 40000; ++i) {
        // The extra entry takes index 20000, so song 20000 sits at 20001 and song 39999 at 40000.
        if (i == 20000) store.Add(huge);
        store.Add("C:\\Music\\Artist " + std::to_string(i % 97) + "\\", "Track " + std::to_string(i) + ".mp3");
    }
    ASSERT_EQ(store.Count(), 40001u);
    EXPECT_EQ(store.At(0), "C:\\Music\\Artist 0\\Track 0.mp3");
    EXPECT_EQ(store.At(20000), huge);
    EXPECT_EQ(store.At(20001), "C:\\Music\\Artist " + std::to_string(20000 % 97) + "\\Track 20000.mp3");
    EXPECT_EQ(store.At(40000), "C:\\Music\\Artist " + std::to_string(39999 % 97) + "\\Track 39999.mp3");
    store.Add("");
    EXPECT_EQ(store.At(40001), "");
    EXPECT_THROW(store.At(40002), std::out_of_range);
}

}  // namespace
}  // namespace velbrook
