#include "copy_engine/DrawPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace velbrook {
namespace {

// Positions renumber after every removal, as the draw expects of its pools.
TEST(DrawPoolTest, MatchesAPlainVectorUnderRandomRemovals) {
    constexpr std::uint32_t kSize = 5000;
    DrawPool pool(kSize);
    std::vector<std::uint32_t> model;
    for (std::uint32_t index = 0; index < kSize; ++index) {
        if (index % 7 == 3) continue;  // never inserted, like a duplicate path
        pool.Insert(index);
        model.push_back(index);
    }
    unsigned state = 12345;
    while (!model.empty()) {
        ASSERT_EQ(pool.Count(), static_cast<std::int64_t>(model.size()));
        state = state * 1103515245u + 12345u;
        const auto position = static_cast<std::int64_t>((state >> 8) % model.size()) + 1;
        const std::uint32_t index = model[static_cast<std::size_t>(position - 1)];
        ASSERT_EQ(pool.IndexAt(position), index);
        ASSERT_TRUE(pool.Contains(index));
        pool.Remove(index);
        pool.Remove(index);  // a second removal changes nothing
        model.erase(model.begin() + (position - 1));
    }
    EXPECT_THROW(pool.IndexAt(1), std::out_of_range);
}

}  // namespace
}  // namespace velbrook
