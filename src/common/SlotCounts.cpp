/*
 * Each tree cell sums a run of slots as long as the lowest set bit of its index, so updates climb
 * and prefix sums descend by that bit.
 */
#include "common/SlotCounts.h"

namespace velbrook {

void SlotCounts::Add(std::size_t slot, std::int64_t delta) {
    // In a tree of 8 slots, slot 4 changes cells 5, 6 and 8.
    for (std::size_t i = slot + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

std::size_t SlotCounts::SlotAt(std::int64_t position) const {
    // Binary lifting: the last slot whose prefix count stays below position, plus one.
    std::size_t index = 0;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    // With slots 0 and 2 of 8 live, position 2 passes cell 2, which counts one, and ends at slot
    // 2.
    std::int64_t remaining = position;
    for (; step > 0; step /= 2) {
        const std::size_t next = index + step;
        if (next < tree_.size() && tree_[next] < remaining) {
            index = next;
            remaining -= tree_[next];
        }
    }
    // The 1-based cell index of the last slot passed is also the 0-based number of the slot after
    // it.
    return index;
}

std::int64_t SlotCounts::LiveBefore(std::size_t slot) const {
    std::int64_t count = 0;
    for (std::size_t i = slot; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return count;
}

}  // namespace velbrook
