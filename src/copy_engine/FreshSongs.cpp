#include "copy_engine/FreshSongs.h"

#include <exception>

namespace velbrook {

void FreshSongs::Prepare(const PathStore& found, const Exclusions& exclusions, DrawPool& newNames,
                         DrawPool& staleNames) {
    if (key_.empty()) return;
    copiedBefore_ = history_.Copied(key_);
    bool freshLeft = false;
    for (std::uint32_t index = 0; index < found.Count(); ++index) {
        if (!newNames.Contains(index)) continue;
        const std::string path(found.At(index));
        if (copiedBefore_.contains(path)) {
            newNames.Remove(index);
            staleNames.Insert(index);
        } else if (!exclusions.Excludes(path)) {
            freshLeft = true;
        }
    }
    if (freshLeft || copiedBefore_.empty()) return;
    // Every song the card could take has been on it: the memory starts over.
    copiedBefore_.clear();
    for (std::uint32_t index = 0; index < found.Count(); ++index) {
        if (!staleNames.Contains(index)) continue;
        staleNames.Remove(index);
        newNames.Insert(index);
    }
}

std::string FreshSongs::Keep(const std::vector<std::string>& copied) {
    if (key_.empty() || copied.empty()) return {};
    copiedBefore_.insert(copied.begin(), copied.end());
    try {
        history_.Keep(key_, copiedBefore_);
    } catch (const std::exception& error) {
        // Only the next fill's order suffers; the songs on the card are whole.
        return error.what();
    }
    return {};
}

}  // namespace velbrook
