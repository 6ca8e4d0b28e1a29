#pragma once

#include <cstdint>
#include <vector>

namespace velbrook {

// Counts of the live slots of an append-only list, kept in a Fenwick tree:
// marking a slot live or dead and finding the slot of the n-th live entry
// both cost O(log n), so numbered lists renumber without moving anything.
class SlotCounts {
public:
    explicit SlotCounts(std::size_t slots = 0) : tree_(slots + 1, 0) {}

    std::size_t Slots() const { return tree_.size() - 1; }
    // Adds `delta` (+1 or -1) to the count of a slot.
    void Add(std::size_t slot, std::int64_t delta);
    // The slot of the live entry at `position` (from 1); the position must be
    // at most the number of live entries.
    std::size_t SlotAt(std::int64_t position) const;
    // The live entries in the slots before `slot`.
    std::int64_t LiveBefore(std::size_t slot) const;

private:
    std::vector<std::int64_t> tree_;  // 1-based
};

}  // namespace velbrook
