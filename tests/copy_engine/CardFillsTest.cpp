#include "copy_engine/CardFills.h"

#include <gtest/gtest.h>

#include <map>

namespace velbrook {
namespace {

// Keeps the placed songs in memory, by key.
class MemoryHistory : public CopyHistory {
public:
    std::unordered_set<std::string> Copied(const std::string&) override { return {}; }
    void Keep(const std::string&, const std::unordered_set<std::string>&) override {}
    void Forget(const std::string& key) override { placed.erase(key); }
    std::vector<PlacedSong> Placed(const std::string& key) override { return placed[key]; }
    void KeepPlaced(const std::string& key, const std::vector<PlacedSong>& songs) override { placed[key] = songs; }

    std::map<std::string, std::vector<PlacedSong>> placed;
};

using Set = std::unordered_set<std::string>;

TEST(CardFillsTest, ARefreshTakesTheOldestFillsSongsFirstAndNeverTheUsersOrThePinned) {
    MemoryHistory history;
    history.placed["card"] = {{1, "a.mp3"}, {1, "b.mp3"}, {2, "c.mp3"},   {2, "d.mp3"},
                              {3, "e.mp3"}, {3, "f.mp3"}, {1, "gone.mp3"}};
    const CardFills fills(history, "card");
    const std::vector<std::string> onCard = {"f.mp3", "e.mp3", "d.mp3", "c.mp3", "b.mp3", "a.mp3", "mine.mp3"};
    struct Row {
        std::int32_t percent;
        Set spared;
        Set deleted;
    };
    const Row rows[] = {
        {25, {}, {"b.mp3", "a.mp3"}},  // 25 % of six songs, rounded up: two
        {34, {}, {"b.mp3", "a.mp3", "d.mp3"}},
        {25, {"a.mp3"}, {"b.mp3", "d.mp3"}},
        {100, {}, {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"}},
        {0, {}, {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(fills.Oldest(onCard, row.percent, row.spared), row.deleted) << row.percent << "%";
    }
    EXPECT_TRUE(CardFills(history, "").Oldest(onCard, 100, {}).empty()) << "a card without an identity: no memory";
}

TEST(CardFillsTest, EachRunIsKeptAsTheNewestFill) {
    MemoryHistory history;
    history.placed["card"] = {{4, "a.mp3"}, {5, "b.mp3"}};
    CardFills fills(history, "card");
    EXPECT_EQ(fills.Keep({"c.mp3", "a.mp3"}, {"b.mp3"}), "");
    EXPECT_EQ(history.placed["card"], (std::vector<PlacedSong>{{6, "c.mp3"}, {6, "a.mp3"}}))
        << "b.mp3 is gone; a.mp3, copied anew, is this fill's now";
    EXPECT_EQ(fills.Oldest({"c.mp3", "a.mp3"}, 50, {}), (Set{"c.mp3"})) << "within one fill, in the card's order";
}

}  // namespace
}  // namespace velbrook
