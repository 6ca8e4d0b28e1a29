/*
 * Checks that draws stay in range, do not repeat within a second and spread evenly. The clock is
 * passed in as a function, so no test waits for real time.
 */
#include "copy_engine/RandomDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace velbrook {
namespace {

TEST(RandomDrawTest, PositionCoversTheWholePool) {
    EXPECT_EQ(RandomDraw::Position(10, 0.0f), 1);
    // The largest float below 1 must give the last position, not one past it.
    EXPECT_EQ(RandomDraw::Position(10, std::nextafter(1.0f, 0.0f)), 10);
    EXPECT_EQ(RandomDraw::Position(100000, std::nextafter(1.0f, 0.0f)), 100000);
    EXPECT_EQ(RandomDraw::Position(1, 0.999f), 1);
}

TEST(RandomDrawTest, ReseedingWithTheSameSecondDoesNotRepeat) {
    RandomDraw random([] { return std::int64_t{100}; }, 1);
    std::set<float> seen;
    for (int i = 0; i < 1000; ++i) {
        random.Randomize();
        const float r = random.Rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        seen.insert(r);
    }
    EXPECT_GT(seen.size(), 990u);
}

TEST(RandomDrawTest, PositionsAreEvenlySpread) {
    std::int64_t second = 0;
    // The clock moves on once in 50 readings, so many reseeds meet an unchanged second.
    RandomDraw random([&] { return second++ / 50; }, 99);
    int counts[10] = {};
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) {
        random.Randomize();
        ++counts[RandomDraw::Position(10, random.Rnd()) - 1];
    }
    double chiSquare = 0;
    // Each position expects 10000 draws; if every count were off by 100, each would add 1 and the
    // sum would be 10.
    for (const int count : counts) chiSquare += std::pow(count - kDraws / 10.0, 2) / (kDraws / 10.0);
    EXPECT_LT(chiSquare, 27.9) << "chi-square with 9 degrees of freedom at p = 0.001";
}

}  // namespace
}  // namespace velbrook
