/*
 * Keeps a live flag, a tree of counts and, with weights, a tree of weights in step through Insert
 * and Remove, so a position can be turned into a path index.
 */
#include "copy_engine/DrawPool.h"

#include <stdexcept>

namespace velbrook {

DrawPool::DrawPool(std::size_t size) : live_(size, false), counts_(size) {}

DrawPool::DrawPool(std::size_t size, std::shared_ptr<const std::vector<std::uint8_t>> weights)
    : live_(size, false), counts_(size), weights_(std::move(weights)) {
    if (weights_) weighted_.emplace(size);
}

void DrawPool::Insert(std::uint32_t index) {
    if (live_[index]) return;
    live_[index] = true;
    counts_.Add(index, +1);
    ++count_;
    if (!weighted_) return;
    weighted_->Add(index, (*weights_)[index]);
    weight_ += (*weights_)[index];
}

void DrawPool::Remove(std::uint32_t index) {
    // DrawSteps::Pick removes a drawn index from a second pool without asking whether it is there,
    // so an absent entry must leave the totals alone.
    if (!live_[index]) return;
    live_[index] = false;
    counts_.Add(index, -1);
    --count_;
    if (!weighted_) return;
    weighted_->Add(index, -std::int64_t{(*weights_)[index]});
    weight_ -= (*weights_)[index];
}

std::uint32_t DrawPool::IndexAtWeight(std::int64_t position) const {
    if (!weighted_) return IndexAt(position);
    if (position < 1 || position > weight_) throw std::out_of_range("No weight at " + std::to_string(position));
    // With weights 3 and 5 at indices 0 and 2, positions 1 to 3 give 0, and 4 to 8 give 2.
    return static_cast<std::uint32_t>(weighted_->SlotAt(position));
}

std::uint32_t DrawPool::IndexAt(std::int64_t position) const {
    if (position < 1 || position > count_) throw std::out_of_range("No entry at position " + std::to_string(position));
    return static_cast<std::uint32_t>(counts_.SlotAt(position));
}

}  // namespace velbrook
