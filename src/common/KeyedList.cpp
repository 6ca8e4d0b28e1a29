/*
 * Keeps texts in slots that are never reused: a position becomes a slot by counting live slots, a
 * key by a hash index, and both ways lead to the same entry. Appending and removing must change
 * the entries, the counts and the live total together, and for a keyed entry the index as well.
 */
#include "common/KeyedList.h"

#include "common/PathText.h"

namespace velbrook {

std::size_t KeyedList::FoldedHash::operator()(std::string_view key) const { return HashIgnoringCase(key); }

bool KeyedList::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    return EqualsIgnoringCase(a, b);
}

void KeyedList::Add(std::string item) { Append(Entry{std::move(item), {}, false, true}); }

void KeyedList::Add(std::string item, const std::string& key) {
    // Tested before anything is appended, so a duplicate key leaves the list unchanged.
    if (slotByKey_.contains(key)) {
        throw KeyedListError("This key is already associated with an element of this collection: " + key);
    }
    Append(Entry{std::move(item), key, true, true});
    // The index must view the key inside the stored entry, not the argument, which may be gone
    // after the call.
    slotByKey_.emplace(entries_.back().key, entries_.size() - 1);
}

bool KeyedList::HasKey(const std::string& key) const { return slotByKey_.contains(key); }

const std::string& KeyedList::Item(std::int64_t position) const { return entries_[SlotAt(position)].item; }

const std::string& KeyedList::Item(const std::string& key) const { return entries_[SlotOf(key)].item; }

void KeyedList::Remove(std::int64_t position) { RemoveSlot(SlotAt(position)); }

void KeyedList::Remove(const std::string& key) { RemoveSlot(SlotOf(key)); }

std::size_t KeyedList::SlotAt(std::int64_t position) const {
    if (position < 1 || position > live_) throw KeyedListError("Invalid position: " + std::to_string(position));
    return counts_.SlotAt(position);
}

std::size_t KeyedList::SlotOf(const std::string& key) const {
    const auto found = slotByKey_.find(key);
    if (found == slotByKey_.end()) throw KeyedListError("No entry has the key " + key);
    return found->second;
}

void KeyedList::RemoveSlot(std::size_t slot) {
    Entry& entry = entries_[slot];
    // Erased while the entry still holds its key, because the index hashes and compares that very
    // text.
    if (entry.hasKey) slotByKey_.erase(entry.key);
    entry.live = false;
    entry.hasKey = false;
    std::string().swap(entry.item);
    std::string().swap(entry.key);
    counts_.Add(slot, -1);
    --live_;
}

void KeyedList::Append(Entry entry) {
    if (entries_.size() >= counts_.Slots()) Grow();
    entries_.push_back(std::move(entry));
    counts_.Add(entries_.size() - 1, +1);
    ++live_;
}

void KeyedList::Grow() {
    // The new counts start at zero, so the live entries are counted again below. Capacity goes
    // from 0 to 32, then 64, 128 and so on.
    counts_ = SlotCounts(counts_.Slots() < 16 ? 32 : counts_.Slots() * 2);
    for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
        if (entries_[slot].live) counts_.Add(slot, +1);
    }
}

}  // namespace velbrook
