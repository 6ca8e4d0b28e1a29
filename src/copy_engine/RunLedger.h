#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velbrook {

// What a run has put on the card: copies waiting in the commit group for
// their names, copies in place in the order they were written, and the last
// file written, which the run's final flush reaches.
class RunLedger {
public:
    // A copy on its way to the card: its source, its full target and its length.
    struct Copy {
        std::string source;
        std::string target;
        std::int64_t bytes = 0;
    };

    void Wait(Copy copy) { waiting_.push_back(std::move(copy)); }
    // The waiting copies, in the order they were added; none wait after.
    std::vector<Copy> TakeWaiting() { return std::exchange(waiting_, {}); }
    // A copy carries its name now; `name` is its path below the destination folder.
    void Placed(const Copy& copy, std::string name) { written_.emplace_back(copy.source, std::move(name)); }
    void Wrote(std::string path) { lastFile_ = std::move(path); }

    const std::string& LastFile() const { return lastFile_; }
    // The names below the destination folder of the copies in place, in order.
    std::vector<std::string> WrittenNames() const;
    // Each copy in place: its song and its name below the destination, in order.
    const std::vector<std::pair<std::string, std::string>>& Written() const { return written_; }
    // The source paths of the copies in place.
    std::vector<std::string> WrittenSources() const;

private:
    std::vector<Copy> waiting_;
    std::vector<std::pair<std::string, std::string>> written_;
    std::string lastFile_;
};

}  // namespace velbrook
