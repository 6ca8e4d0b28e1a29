#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "common/PathStore.h"
#include "copy_engine/DrawPool.h"
#include "copy_engine/Exclusions.h"
#include "platform/CopyHistory.h"

namespace velbrook {

// Fresh songs: the computer's memory of what each card and folder had in
// earlier fills, so that songs the card never had go before those it had.
class FreshSongs {
public:
    // `key` names the card and folder in the memory; empty (a card without
    // an identity) keeps no memory.
    FreshSongs(CopyHistory& history, std::string key) : history_(history), key_(std::move(key)) {}

    // Moves the new names this card had before from `newNames` to
    // `staleNames`; once every song the card could take has been on it, the
    // memory starts over and all stay new.
    void Prepare(const PathStore& found, const Exclusions& exclusions, DrawPool& newNames, DrawPool& staleNames);
    // Adds this run's copies (their source paths) to the memory and keeps it;
    // why it could not be kept, or empty.
    std::string Keep(const std::vector<std::string>& copied);

private:
    CopyHistory& history_;
    std::string key_;
    std::unordered_set<std::string> copiedBefore_;
};

}  // namespace velbrook
