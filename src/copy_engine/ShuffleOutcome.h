#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velbrook {

// How a shuffle of the card ended and what it did.
struct ShuffleOutcome {
    enum class End { Completed, Stopped, Failed };

    struct Stranded {
        std::string path;
        std::string reason;
        std::int64_t songs = 1;  // an album folder holds more than one
    };

    // The songs that stranded entries hold.
    std::int64_t HiddenSongs() const {
        std::int64_t songs = 0;
        for (const auto& entry : stranded) songs += entry.songs;
        return songs;
    }

    End end = End::Completed;
    // For a failed shuffle: the message for the user.
    std::string failure;
    // The destination was refused; nothing on the card changed.
    bool refused = false;
    // Every song the shuffle put back, in its new order (card path texts).
    std::vector<std::string> placed;
    // Songs a failure left in the shuffle folder; the next shuffle or fill puts them back.
    std::vector<Stranded> stranded;
    // Songs left where they were, in their old place: gone meanwhile, or not to be moved.
    std::vector<Stranded> unmoved;
    // Entries of the shuffle folder that no shuffle recorded as its own: left where they are.
    std::vector<std::string> notShuffled;
};

}  // namespace velbrook
