/*
 * Copies the two parts of a path together into the current block and records where they lie.
 * Blocks are never resized, so a growing block list moves only pointers, and views from At keep
 * pointing at the same bytes.
 */
#include "common/PathStore.h"

#include <algorithm>
#include <cstring>

namespace velbrook {

namespace {

constexpr std::size_t kBlockBytes = 1 << 20;

}  // namespace

void PathStore::Add(std::string_view first, std::string_view second) {
    const std::size_t length = first.size() + second.size();
    if (blocks_.empty() || used_ + length > blockSize_) {
        // A text longer than the usual block gets one of exactly its length. What was left of the
        // previous block stays unused.
        blockSize_ = std::max(kBlockBytes, length);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    // An empty view may hold no pointer at all, which memcpy must not be given.
    if (!first.empty()) std::memcpy(at, first.data(), first.size());
    if (!second.empty()) std::memcpy(at + first.size(), second.data(), second.size());
    spans_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_),
                      static_cast<std::uint32_t>(length)});
    used_ += length;
}

std::string_view PathStore::At(std::size_t index) const {
    // An index not below Count() throws std::out_of_range here.
    const Span& span = spans_.at(index);
    return {blocks_[span.block].get() + span.offset, span.length};
}

}  // namespace velbrook
