#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/LetterCase.h"
#include "platform/FileError.h"
#include "platform/common/PendingFile.h"

namespace velbrook {

// Finished copies that wait, under their temporary names, to be put in place
// together: one flush of the card for the whole group, then each is renamed.
// A copy carries its song's name only once its bytes are on the card, and a
// card that needs a round trip per flush (a FUSE driver) is flushed once per
// group instead of once per song. Names in the group count as on the card.
// A group may also be put in place on a thread of its own while the next
// one fills: the card's driver then answers the renames beside the writes.
class CommitGroup {
public:
    CommitGroup() = default;
    CommitGroup(const CommitGroup&) = delete;
    CommitGroup& operator=(const CommitGroup&) = delete;
    ~CommitGroup();

    struct Failure {
        std::string source;
        std::string reason;
        FailureCause cause = FailureCause::Other;  // NameTaken: another file took the name meanwhile
    };
    struct Result {
        // For each copy, in the order they were added: whether it carries its name now.
        std::vector<bool> placed;
        std::vector<Failure> failures;  // copies whose names the card refused or had taken
        std::string lastCommitted;      // destination of the last copy put in place
        // The card itself failed: why. The copies not placed by then are removed.
        std::optional<std::string> cardFailure;
        // A folder could take no more names: why. The copies not placed by then are removed.
        std::optional<std::string> folderFull;
    };

    void Add(std::unique_ptr<PendingFile> copy, std::string source, std::int64_t bytes);
    // True when a copy of this full path text (letter case ignored) is
    // waiting, or is being put in place beside.
    bool Holds(const std::string& destination) const;
    // True when the group is big enough to be put in place.
    bool Full() const;
    // Tells whether a flushed copy, read back from its card, holds the bytes of its song.
    using ReadBack = std::function<bool(ByteFile& copy, const std::string& source)>;

    // Flushes and renames every waiting copy; a failure of the card itself
    // ends the group there, and the copies still waiting are removed. With
    // `readBack`, every copy is read back once flushed, before any is named:
    // one that differs fails the card, and the whole group is removed; one
    // whose song cannot be read again (a FileError of the source) is removed
    // and listed as that song's failure.
    Result Commit(const ReadBack& readBack = {});
    // Commit's work for the waiting copies, with no read-back, on a thread of
    // its own; the copies added meanwhile form the next group. The group
    // begun before must be finished first, so the card names its copies in
    // the order they were written.
    void BeginCommit();
    // Waits until the group begun is in place: how it went; none when none was begun since.
    std::optional<Result> FinishCommit();
    // Removes every waiting copy, once a group begun is in place.
    void Discard();

private:
    struct Waiting {
        std::unique_ptr<PendingFile> copy;
        std::string source;
    };
    struct FoldedHash {
        std::size_t operator()(const std::string& name) const { return HashIgnoringCase(name); }
    };
    struct FoldedEqual {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Names = std::unordered_set<std::string, FoldedHash, FoldedEqual>;

    // Takes the waiting copies out of the group, which starts anew.
    std::vector<Waiting> TakeWaiting();
    static Result CommitCopies(std::vector<Waiting>& group, const ReadBack& readBack);

    std::vector<Waiting> waiting_;
    Names names_;
    std::int64_t bytes_ = 0;
    // Since the last group was put in place (or the run began).
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    // The group begun beside, its names, and its commit under way; only that thread touches its copies.
    std::vector<Waiting> begun_;
    Names begunNames_;
    std::future<Result> begunResult_;
};

}  // namespace velbrook
