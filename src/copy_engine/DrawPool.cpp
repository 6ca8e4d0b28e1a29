/*
 * Membership flags, per-index counts and the total change together, so a position from 1 to the
 * total finds a live entry.
 */
#include "copy_engine/DrawPool.h"

#include <stdexcept>

namespace velbrook {

DrawPool::DrawPool(std::size_t size) : live_(size, false), counts_(size) {}

void DrawPool::Insert(std::uint32_t index) {
    // A repeat must change nothing, or the counts would drift from the flags.
    if (live_[index]) return;
    live_[index] = true;
    counts_.Add(index, +1);
    ++count_;
}

void DrawPool::Remove(std::uint32_t index) {
    if (!live_[index]) return;
    live_[index] = false;
    counts_.Add(index, -1);
    --count_;
}

std::uint32_t DrawPool::IndexAt(std::int64_t position) const {
    if (position < 1 || position > count_) throw std::out_of_range("No entry at position " + std::to_string(position));
    return static_cast<std::uint32_t>(counts_.SlotAt(position));
}

}  // namespace velbrook
