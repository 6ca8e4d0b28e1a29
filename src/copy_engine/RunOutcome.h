#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velbrook {

// How a run ended and what it did; the window acts on it (the finishing
// action follows a completed run only) and writes it down as the run report.
struct RunOutcome {
    enum class End { Completed, Stopped, Failed };

    struct FailedCopy {
        std::string path;
        std::string reason;
    };

    End end = End::Completed;
    // For a failed run: the message for the user.
    std::string failure;
    std::int64_t copied = 0;
    std::int64_t excluded = 0;
    // A song of the same name is on the card already.
    std::int64_t namesakes = 0;
    std::int64_t noRoom = 0;
    std::vector<FailedCopy> failedCopies;
};

}  // namespace velbrook
