/*
 * Keeps a record of what a shuffle moves into its hidden folder, and uses it to bring back songs
 * an interrupted shuffle left there. The record has to be written before the first song moves,
 * since an entry it does not name is treated as foreign and stays put. Putting back reads the
 * record, tries each entry at its old place, and drops the record only when no recorded song is
 * still waiting. Errors of a single file are absorbed in reading and moving; those of the card
 * pass to the caller and leave the record for another try.
 */
#include "copy_engine/ShuffleFolder.h"

#include <algorithm>
#include <unordered_set>

#include "common/PathText.h"
#include "common/Wildcard.h"
#include "platform/FileError.h"
#include "platform/common/PendingFile.h"

namespace velbrook {

namespace {

// A record larger than this is no record of ours.
constexpr std::int64_t kLargestRecord = 64 << 20;

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::any_of(names, [&](const std::string& held) { return EqualsIgnoringCase(held, name); });
}

std::unordered_set<std::string> ReadRecord(DestinationHold& card, const std::string& hidden) {
    std::unordered_set<std::string> entries;
    std::string text;
    try {
        const auto file = card.OpenFile(hidden + "\\" + kShuffleRecord);
        const std::int64_t length = file->Length();
        // An oversized record counts as none, so everything in the folder is then reported as
        // foreign.
        if (length > kLargestRecord) return entries;
        text.resize(static_cast<std::size_t>(length));
        file->ReadAt(0, std::as_writable_bytes(std::span(text)));
    } catch (const FileError& error) {
        // No record: nothing there is the shuffle's.
        if (!error.OnlyThisFile()) throw;
        return entries;
    }
    std::size_t start = 0;
    // Only text ended by a line break is an entry: "a.mp3\n001\b" yields just "a.mp3", so a name
    // cut short is never taken for a whole one.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        entries.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

class PutBack {
public:
    PutBack(DestinationHold& card, std::unordered_set<std::string> record) : card_(card), record_(std::move(record)) {}

    // `entry` is the name below the shuffle folder, as the record writes it.
    void Move(const std::string& entry, const std::string& from, const std::string& to) {
        // The match is exact, letter case included, so `entry` must be spelled as the record has
        // it.
        if (!record_.contains(entry)) {
            left_.foreign.push_back(from);
            return;
        }
        try {
            card_.PutInPlace(from, to);
        } catch (const FileError& error) {
            if (!error.OnlyThisFile()) throw;
            left_.taken.push_back(from);
        }
    }
    ShuffleLeftovers Left() { return std::move(left_); }

private:
    DestinationHold& card_;
    std::unordered_set<std::string> record_;
    ShuffleLeftovers left_;
};

}  // namespace

void WriteShuffleRecord(DestinationHold& card, const std::string& hidden, const std::vector<std::string>& entries) {
    std::string text;
    for (const auto& entry : entries) text += entry + "\n";
    const std::string path = hidden + "\\" + kShuffleRecord;
    // The earlier entries are lost from here on, so songs they name should be put back before a
    // new record is written.
    card.RemoveFile(path);
    PendingFile record(card, path);
    record.File().WriteAt(0, std::as_bytes(std::span(text)));
    record.Commit();
}

// The record goes first, as it would itself keep the folder from being empty.
void RemoveShuffleRecord(DestinationHold& card, const std::string& hidden) {
    card.RemoveFile(hidden + "\\" + kShuffleRecord);
    card.RemoveEmptyFolder(hidden);
}

ShuffleLeftovers PutBackShuffledSongs(DestinationHold& card, const std::string& folder, const FolderListing& top) {
    ShuffleLeftovers left;
    for (const auto& name : top.folders) {
        if (!EqualsIgnoringCase(name, kShuffleFolder)) continue;
        const std::string hidden = folder + name;
        PutBack back(card, ReadRecord(card, hidden));
        const FolderListing inside = card.ListFolder(hidden);
        for (const auto& file : inside.files) {
            if (file == kShuffleRecord) continue;
            // A record the killed shuffle had not finished writing: its own, and no song.
            if (WildcardMatch(file, kTemporaryCopyPattern)) {
                card.RemoveFile(hidden + "\\" + file);
                continue;
            }
            back.Move(file, hidden + "\\" + file, folder + file);
        }
        for (const auto& sub : inside.folders) {
            // A folder of that name in the destination: its songs were out; else the whole album folder was.
            if (!Holds(top.folders, sub)) {
                back.Move(sub, hidden + "\\" + sub, folder + sub);
                continue;
            }
            // For song.mp3 in 001 the entry is "001\song.mp3", moved to the same path below
            // `folder`. Only files are listed, so folders nested deeper stay where they are.
            for (const auto& file : card.ListFolder(hidden + "\\" + sub).files) {
                back.Move(sub + "\\" + file, hidden + "\\" + sub + "\\" + file, folder + sub + "\\" + file);
            }
            // Has to precede RemoveShuffleRecord, since an emptied sub-folder would still keep the
            // shuffle folder in place.
            card.RemoveEmptyFolder(hidden + "\\" + sub);
        }
        ShuffleLeftovers these = back.Left();
        // Kept while a song of the shuffle's is still there: the next run puts it back.
        if (these.taken.empty()) RemoveShuffleRecord(card, hidden);
        left.taken.insert(left.taken.end(), these.taken.begin(), these.taken.end());
        left.foreign.insert(left.foreign.end(), these.foreign.begin(), these.foreign.end());
    }
    return left;
}

}  // namespace velbrook
