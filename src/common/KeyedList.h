#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/SlotCounts.h"

namespace velbrook {

struct KeyedListError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An ordered list of texts numbered from 1, each optionally stored under a
// unique key compared regardless of letter case. Removing an entry renumbers
// the later ones down by one.
//
// Entries are only ever appended, so the list keeps them in insertion slots
// and counts the live ones (SlotCounts): taking or removing the entry at
// a position costs O(log n) and a key lookup O(1), never a walk of the list.
// Each key is stored once, in its entry; the index refers to it.
class KeyedList {
public:
    void Add(std::string item);
    // Throws KeyedListError when the key is already present.
    void Add(std::string item, const std::string& key);

    std::int64_t Count() const { return live_; }
    bool HasKey(const std::string& key) const;

    // Positions run from 1 to Count(); anything else throws KeyedListError.
    const std::string& Item(std::int64_t position) const;
    const std::string& Item(const std::string& key) const;
    void Remove(std::int64_t position);
    void Remove(const std::string& key);

private:
    struct Entry {
        std::string item;
        std::string key;
        bool hasKey = false;
        bool live = true;
    };
    struct FoldedHash {
        std::size_t operator()(std::string_view key) const;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::size_t SlotAt(std::int64_t position) const;
    std::size_t SlotOf(const std::string& key) const;
    void RemoveSlot(std::size_t slot);
    void Append(Entry entry);
    void Grow();

    std::deque<Entry> entries_;  // stable addresses: the index points into them
    SlotCounts counts_;
    std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual> slotByKey_;
    std::int64_t live_ = 0;
};

}  // namespace velbrook
