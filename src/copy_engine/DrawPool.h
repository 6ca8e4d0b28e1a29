#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/SlotCounts.h"

namespace velbrook {

// One pool of the draw: a numbered list (from 1) of the scan's paths, given
// by their index in the run's PathStore. Taking the entry at a position and
// removing an entry, by position or by path index, cost O(log n): live
// entries are counted in a Fenwick tree over the indices, so nothing is ever
// searched or moved, and no path is copied.
class DrawPool {
public:
    // A pool over indices 0 .. size-1, none of them in it yet.
    explicit DrawPool(std::size_t size);

    // Entries of a pool made with weights are drawn by them: WeightAt finds
    // the entry that a position from 1 to Weight() falls on.
    DrawPool(std::size_t size, std::shared_ptr<const std::vector<std::uint8_t>> weights);

    void Insert(std::uint32_t index);
    bool Contains(std::uint32_t index) const { return live_[index]; }
    std::int64_t Count() const { return count_; }
    // The path index at a position from 1 to Count().
    std::uint32_t IndexAt(std::int64_t position) const;
    void Remove(std::uint32_t index);
    // The entries whose path index is below `index`.
    std::int64_t CountBefore(std::uint32_t index) const { return counts_.LiveBefore(index); }
    bool Weighted() const { return weights_ != nullptr; }
    // The live entries' weights together; Count() without weights.
    std::int64_t Weight() const { return weighted_ ? weight_ : count_; }
    // The path index of the entry on a weighted position from 1 to Weight().
    std::uint32_t IndexAtWeight(std::int64_t position) const;

private:
    std::vector<bool> live_;
    SlotCounts counts_;
    std::int64_t count_ = 0;
    // Each path index's weight, shared by the run's pools; null without weights.
    std::shared_ptr<const std::vector<std::uint8_t>> weights_;
    std::optional<SlotCounts> weighted_;
    std::int64_t weight_ = 0;
};

}  // namespace velbrook
