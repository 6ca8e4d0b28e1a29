/*
 * Tests a list whose entries are reached by a position counted from 1 or by an optional key, with
 * keys compared without regard to letter case. The tests remove entries in both ways and check
 * that positions close up, that order survives, and that duplicate keys, unknown keys and
 * positions out of range throw KeyedListError.
 */
#include "common/KeyedList.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

KeyedList Letters() {
    KeyedList list;
    for (const char* letter : {"a", "b", "c", "d"}) list.Add(letter, std::string("\\") + letter);
    return list;
}

TEST(KeyedListTest, RemovingRenumbersLaterEntries) {
    KeyedList list = Letters();
    list.Remove(2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1), "a");
    EXPECT_EQ(list.Item(2), "c");
    EXPECT_EQ(list.Item(3), "d");
    list.Remove("\\C");
    EXPECT_EQ(list.Item(2), "d");
    EXPECT_FALSE(list.HasKey("\\c"));
}

TEST(KeyedListTest, KeysIgnoreLetterCase) {
    KeyedList list;
    list.Add("B.WMA", "\\B.WMA");
    EXPECT_TRUE(list.HasKey("\\b.wma"));
    EXPECT_EQ(list.Item("\\b.Wma"), "B.WMA");
    EXPECT_THROW(list.Add("b.wma", "\\b.wma"), KeyedListError);
    EXPECT_EQ(list.Count(), 1);
    // The literals are split after the escape because a hex escape takes in as many hex digits as
    // follow: the b and e of ber would become part of it.
    list.Add(
        "\xC3\x9C"
        "ber.mp3",
        "\\\xC3\x9C"
        "ber.mp3");
    EXPECT_TRUE(
        list.HasKey("\\\xC3\xBC"
                    "ber.MP3"))
        << "letters beyond A to Z fold too";
    EXPECT_THROW(list.Add("x",
                          "\\\xC3\xBC"
                          "BER.mp3"),
                 KeyedListError);
}

TEST(KeyedListTest, EntriesWithoutKeyAndBadPositions) {
    KeyedList list;
    list.Add("x");
    list.Add("y", "\\y");
    EXPECT_EQ(list.Item(1), "x");
    EXPECT_THROW(list.Item(0), KeyedListError);
    EXPECT_THROW(list.Item(3), KeyedListError);
    EXPECT_THROW(list.Remove("\\missing"), KeyedListError);
}

TEST(KeyedListTest, AddAfterRemovalsKeepsOrder) {
    KeyedList list;
    for (int i = 0; i < 100; ++i) list.Add(std::to_string(i), "\\" + std::to_string(i));
    for (int i = 0; i < 50; ++i) list.Remove(1);
    for (int i = 100; i < 200; ++i) list.Add(std::to_string(i), "\\" + std::to_string(i));
    // Entries 50 to 99 survive the removals and 100 to 199 follow, so position 1 holds 50 and
    // position 150 holds 199.
    ASSERT_EQ(list.Count(), 150);
    for (int position = 1; position <= 150; ++position) {
        EXPECT_EQ(list.Item(position), std::to_string(position + 49));
    }
    // A removed key may be added again.
    list.Add("0", "\\0");
    EXPECT_EQ(list.Item(151), "0");
}

TEST(KeyedListTest, MatchesAPlainVectorUnderRandomRemovals) {
    KeyedList list;
    std::vector<std::string> model;
    for (int i = 0; i < 5000; ++i) {
        list.Add("p" + std::to_string(i), "\\p" + std::to_string(i));
        model.push_back("p" + std::to_string(i));
    }
    // A fixed seed repeats the same removals on each run. Multiplier and increment are odd, so the
    // lowest bit of state flips at every step and removal by key and by position take turns; the
    // position comes from the higher bits.
    unsigned state = 12345;
    while (!model.empty()) {
        state = state * 1103515245u + 12345u;
        const auto position = static_cast<std::int64_t>((state >> 8) % model.size()) + 1;
        ASSERT_EQ(list.Item(position), model[static_cast<std::size_t>(position - 1)]);
        if (state & 1) {
            list.Remove(position);
        } else {
            list.Remove("\\" + model[static_cast<std::size_t>(position - 1)]);
        }
        model.erase(model.begin() + (position - 1));
        ASSERT_EQ(list.Count(), static_cast<std::int64_t>(model.size()));
    }
}

}  // namespace
}  // namespace velbrook
