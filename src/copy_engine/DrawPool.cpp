#include "copy_engine/DrawPool.h"

#include <stdexcept>

namespace velbrook {

DrawPool::DrawPool(std::size_t size) : live_(size, false), tree_(size + 1, 0) {}

void DrawPool::Insert(std::uint32_t index) {
    if (live_[index]) return;
    live_[index] = true;
    Bump(index, +1);
    ++count_;
}

void DrawPool::Remove(std::uint32_t index) {
    if (!live_[index]) return;
    live_[index] = false;
    Bump(index, -1);
    --count_;
}

std::uint32_t DrawPool::IndexAt(std::int64_t position) const {
    if (position < 1 || position > count_) throw std::out_of_range("No entry at position " + std::to_string(position));
    std::size_t index = 0;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    std::int64_t remaining = position;
    for (; step > 0; step /= 2) {
        const std::size_t next = index + step;
        if (next < tree_.size() && tree_[next] < remaining) {
            index = next;
            remaining -= tree_[next];
        }
    }
    return static_cast<std::uint32_t>(index);
}

void DrawPool::Bump(std::uint32_t index, std::int32_t delta) {
    for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

}  // namespace velbrook
