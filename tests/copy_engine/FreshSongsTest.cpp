/*
 * Checks how the songs a card has already had are set apart from the ones it has not, with the
 * history held in a map. Prepare deals the indices of the found paths between newNames and
 * staleNames, and Keep then records what a run copied. Each test reads the two pools, the map, or
 * the text Keep returns, which is empty unless the write failed.
 */
#include "copy_engine/FreshSongs.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace velbrook {
namespace {

// The memory of a computer, kept in the test.
class MemoryHistory : public CopyHistory {
public:
    // Indexing the map adds an empty set for an unknown key, so even a lookup leaves an entry
    // behind.
    std::unordered_set<std::string> Copied(const std::string& key) override { return kept[key]; }
    void Keep(const std::string& key, const std::unordered_set<std::string>& copied) override {
        // Thrown before the assignment, so a refused write leaves the map as it was.
        if (refuse) throw std::runtime_error("the disk is read-only");
        kept[key] = copied;
    }
    void Forget(const std::string& key) override { kept.erase(key); }

    std::map<std::string, std::unordered_set<std::string>> kept;
    bool refuse = false;
};

class FreshSongsTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* path : {"D:\\a.mp3", "D:\\b.mp3", "D:\\Live\\c.mp3"}) found.Add(path);
        for (std::uint32_t i = 0; i < found.Count(); ++i) newNames.Insert(i);
    }
    // Walks the indices upwards, so the result is sorted whatever order the pool holds them in.
    std::vector<std::uint32_t> Indices(const DrawPool& pool) const {
        std::vector<std::uint32_t> indices;
        for (std::uint32_t i = 0; i < found.Count(); ++i) {
            if (pool.Contains(i)) indices.push_back(i);
        }
        return indices;
    }

    MemoryHistory history;
    PathStore found;
    DrawPool newNames{3};
    DrawPool staleNames{3};
};

TEST_F(FreshSongsTest, SongsTheCardHadGoAfterTheOthers) {
    history.kept["card"] = {"D:\\a.mp3"};
    FreshSongs fresh(history, "card");
    fresh.Prepare(found, Exclusions(), newNames, staleNames);
    EXPECT_EQ(Indices(newNames), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(Indices(staleNames), std::vector<std::uint32_t>{0});
    EXPECT_EQ(fresh.Keep({"D:\\b.mp3"}), "");
    // The new song joins the remembered one; it does not replace the set.
    EXPECT_EQ(history.kept["card"], (std::unordered_set<std::string>{"D:\\a.mp3", "D:\\b.mp3"}));
}

// Once every song the patterns leave has been on the card, the memory starts
// over: the card is not left to the songs it already had.
TEST_F(FreshSongsTest, TheMemoryStartsOverWhenNoFreshSongIsLeft) {
    history.kept["card"] = {"D:\\a.mp3", "D:\\b.mp3"};
    FreshSongs fresh(history, "card");
    // The pattern takes out c.mp3, and a.mp3 and b.mp3 are both remembered, so no allowed song is
    // fresh. Index 2 is still expected in newNames: Prepare does not drop excluded songs from the
    // pool.
    fresh.Prepare(found, Exclusions("Live\\*", "D:\\"), newNames, staleNames);
    EXPECT_EQ(Indices(newNames), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_TRUE(Indices(staleNames).empty());
    EXPECT_EQ(fresh.Keep({"D:\\b.mp3"}), "");
    EXPECT_EQ(history.kept["card"], std::unordered_set<std::string>{"D:\\b.mp3"});
}

TEST_F(FreshSongsTest, ACardWithoutIdentityAndAMemoryThatCannotBeKept) {
    FreshSongs anonymous(history, "");
    anonymous.Prepare(found, Exclusions(), newNames, staleNames);
    EXPECT_EQ(anonymous.Keep({"D:\\a.mp3"}), "");
    EXPECT_TRUE(history.kept.empty()) << "no key, no memory";

    history.refuse = true;
    FreshSongs fresh(history, "card");
    fresh.Prepare(found, Exclusions(), newNames, staleNames);
    EXPECT_EQ(fresh.Keep({"D:\\a.mp3"}), "the disk is read-only");
    // The history still refuses here, so an attempted write would have returned its message.
    EXPECT_EQ(fresh.Keep({}), "") << "a run that copied nothing keeps nothing";
}

}  // namespace
}  // namespace velbrook
