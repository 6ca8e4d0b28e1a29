#include "copy_engine/CommitGroup.h"

#include <utility>

#include "common/PathText.h"

namespace velbrook {

namespace {

// Enough to make the flush rare, small enough that Stop and a pulled card
// lose little. A card that takes a group in less than a second (where each
// flush's fixed cost shows) gets a larger one, still a second's work at most.
constexpr std::int64_t kGroupBytes = 64 << 20;
constexpr std::int64_t kFastCardGroupBytes = 256 << 20;
constexpr std::chrono::seconds kFastCardGroupTime{1};
// Copies averaging under 512 KiB reach this count before the 64 MiB.
constexpr std::size_t kGroupFiles = 128;
constexpr const char* kReadBackDiffers =
    "A copy read back from the card differs from its song: the card returned other data than it was given. It "
    "may be faulty, or of a fake capacity (such cards report more room than they have and lose the last songs of "
    "a full fill).";

}  // namespace

bool CommitGroup::FoldedEqual::operator()(const std::string& a, const std::string& b) const {
    return EqualsIgnoringCase(a, b);
}

void CommitGroup::Add(std::unique_ptr<PendingFile> copy, std::string source, std::int64_t bytes) {
    // The destination must be read before the next line moves the copy away.
    names_.insert(copy->Destination());
    waiting_.push_back({std::move(copy), std::move(source)});
    bytes_ += bytes;
}

CommitGroup::~CommitGroup() {
    // Its copies are removed once the thread that puts them in place is done with them.
    if (begunResult_.valid()) begunResult_.wait();
}

bool CommitGroup::Holds(const std::string& destination) const {
    return names_.contains(destination) || begunNames_.contains(destination);
}

bool CommitGroup::Full() const {
    if (waiting_.size() >= kGroupFiles || bytes_ >= kFastCardGroupBytes) return true;
    return bytes_ >= kGroupBytes && std::chrono::steady_clock::now() - started_ >= kFastCardGroupTime;
}

std::vector<CommitGroup::Waiting> CommitGroup::TakeWaiting() {
    bytes_ = 0;
    started_ = std::chrono::steady_clock::now();
    return std::exchange(waiting_, {});
}

CommitGroup::Result CommitGroup::Commit(const ReadBack& readBack) {
    names_.clear();
    std::vector<Waiting> group = TakeWaiting();
    return CommitCopies(group, readBack);
}

void CommitGroup::BeginCommit() {
    if (waiting_.empty()) return;
    begunNames_ = std::exchange(names_, {});
    begun_ = TakeWaiting();
    begunResult_ = std::async(std::launch::async, [this] { return CommitCopies(begun_, {}); });
}

std::optional<CommitGroup::Result> CommitGroup::FinishCommit() {
    if (!begunResult_.valid()) return std::nullopt;
    begunResult_.wait();
    begunNames_.clear();
    // The copies not placed are removed with their group, also when its commit threw.
    const std::vector<Waiting> done = std::exchange(begun_, {});
    return begunResult_.get();
}

CommitGroup::Result CommitGroup::CommitCopies(std::vector<Waiting>& group, const ReadBack& readBack) {
    Result result;
    if (group.empty()) return result;
    result.placed.assign(group.size(), false);
    try {
        // One flush of the disk puts every copy's bytes there; the last written stands for all.
        group.back().copy->File().FlushDisk();
        std::vector<bool> unchecked(group.size(), false);
        for (std::size_t i = 0; i < group.size() && readBack; ++i) {
            auto& waiting = group[i];
            waiting.copy->File().ForgetCached();
            try {
                if (!readBack(waiting.copy->File(), waiting.source)) {
                    result.cardFailure = std::string(kReadBackDiffers) + "\r\n" + waiting.copy->Destination();
                    return result;
                }
            } catch (const FileError& error) {
                // The song itself cannot be read again: this copy goes unchecked, which says nothing of the card.
                if (!error.OnSource()) throw;
                unchecked[i] = true;
                result.failures.push_back({waiting.source, error.what(), error.cause});
                waiting.copy->Discard();
            }
        }
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (unchecked[i]) continue;
            try {
                group[i].copy->CommitFlushed();
                result.placed[i] = true;
                result.lastCommitted = group[i].copy->Destination();
            } catch (const FileError& error) {
                if (error.cause == FailureCause::FolderFull) {
                    result.folderFull = error.what();
                    break;
                }
                if (!error.OnlyThisFile()) throw;
                result.failures.push_back({group[i].source, error.what(), error.cause});
            }
        }
    } catch (const FileError& error) {
        result.cardFailure = error.what();
    } catch (const DestinationRefused& refused) {
        result.cardFailure = refused.what();
    }
    return result;
}

void CommitGroup::Discard() {
    if (begunResult_.valid()) begunResult_.wait();
    begunResult_ = {};
    begun_.clear();
    begunNames_.clear();
    waiting_.clear();
    names_.clear();
    bytes_ = 0;
    started_ = std::chrono::steady_clock::now();
}

}  // namespace velbrook
