#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/WindowsApi.h"

namespace velbrook {

// The names of the files in the card's folders, for the test before each
// copy: each folder is listed once through the run's hold, at its first
// question, and the names the run places there are added from then on. One
// listing answers a folder's every question, where a look per song is a
// round trip to a FUSE driver. A file another program puts on the card
// meanwhile is found when its namesake is put in place, which never replaces it.
class CardNames {
public:
    // `foldsCase`: the card compares names with letter case folded (FAT, exFAT).
    CardNames(DestinationHold& hold, bool foldsCase) : hold_(hold), foldsCase_(foldsCase) {}

    // A file of this full path text is on the card. A folder that cannot be
    // listed holds none as far as this tells; its copy meets the reason.
    bool Holds(const std::string& path);
    // The run gave a file this name.
    void Placed(const std::string& path);

private:
    using Names = std::unordered_set<std::string>;
    std::string Key(std::string_view text) const;
    // The folder's names, listed at its first question; null when it cannot be listed.
    Names* Listed(const std::string& folder);

    DestinationHold& hold_;
    bool foldsCase_;
    std::unordered_map<std::string, Names> folders_;  // folder's key → its files' keys
};

}  // namespace velbrook
