#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "copy_engine/Capacity.h"
#include "copy_engine/CardTargets.h"
#include "copy_engine/CommitGroup.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/PinnedPlaylist.h"
#include "copy_engine/Playlist.h"
#include "copy_engine/RunLedger.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/RunRequest.h"
#include "copy_engine/SongFates.h"
#include "copy_engine/TagsAhead.h"

namespace velbrook {

// Everything a fill writes on its card, through the card's hold: the
// staging folder, each song's folders and copy, the groups put in place,
// the playlist and the last flush. A card that fails ends the run
// (RunFailure); a song the card refuses costs that song only.
class CardWrites {
public:
    // Enough for a cover to be fitted while the songs before it go to a fast
    // card; the tags waiting take a few megabytes at most.
    static constexpr std::size_t kTagsDrawnAhead = 16;

    struct Parts {
        EngineContext& context;
        DestinationHold& hold;
        CommitGroup& group;
        FileTransfer& transfer;
        Capacity& capacity;
        CardTargets& targets;
        SongFates& fates;
        RunOutcome& outcome;
        const RunRequest& request;
        // Rewrites copied MP3s' tags for the player; none without player-safe tags.
        Converter* tagger = nullptr;
    };

    explicit CardWrites(Parts parts);

    // Throws RunFailure when the card is gone or no longer the one held.
    void Verify();
    // The folder the copies are written in before they are renamed into theirs.
    void MakeStaging();
    void RemoveStaging();
    // Copies a drawn song to `target`; `readFrom` is the file whose bytes go
    // to the card: the song, or its conversion.
    void Copy(const std::string& path, const std::string& target, std::int64_t bytes, CopyPhase phase,
              const std::string& readFrom);
    // A conversion `readFrom` of the song `path` goes to the card; `lease`
    // keeps it until its group is in place. A leveled copy of an MP3 has the
    // song's layout byte for byte, and gets the tag the song would get.
    void KeepConversion(const std::string& readFrom, const std::string& path, std::shared_ptr<const void> lease,
                        bool leveledCopy = false);
    // This run gave a copy the name (letter case folded).
    bool GaveName(const std::string& target) const;
    // Every finished copy onto the card, the playlist written, before the run reports its end.
    void Flush(const std::vector<std::string>& keptSongs);
    // Playlists whose songs (path texts of the scan) go first: the card's
    // playlist lists them first, and each is written to the card under its name.
    void Pin(std::vector<PinnedPlaylist> playlists) { pinned_ = std::move(playlists); }
    const RunLedger& Ledger() const { return ledger_; }
    // With player-safe tags, a drawn MP3's tag is made while the songs drawn
    // before it go to the card.
    void AskTag(const std::string& path);
    // The songs to draw ahead of the one copied, for their tags to be made meanwhile.
    std::size_t DrawnAhead() const { return TagsMadeAhead() ? kTagsDrawnAhead : 1; }
    bool TagsMadeAhead() const { return tagsAhead_.has_value(); }

private:
    // Makes the folders of a target below the destination, where they are not there yet.
    void MakeFoldersOf(const std::string& target);
    // The bytes of the copy it put on the card; none when it put none there.
    std::optional<std::int64_t> Write(const std::string& path, const std::string& target, std::int64_t bytes,
                                      const std::string& readFrom);
    // The tag the card's copy of a song gets instead of its own; none where
    // the song keeps its bytes, with the reason in `keptBecause` when it keeps
    // a tag that could not be rewritten.
    std::optional<CardTag> TagFor(const std::string& path, std::string& keptBecause);
    // What the run keeps of one group's copies until they are in place.
    struct GroupCopies {
        std::vector<RunLedger::Copy> copies;
        // Converted files: the song each was made from, and the lease that keeps it.
        std::unordered_map<std::string, std::string> convertedFrom;
        std::vector<std::shared_ptr<const void>> leases;
        // Copies with a tag of their own, by the files read.
        std::unordered_map<std::string, CardTag> retagged;
    };
    // Puts the waiting copies in place once the group before is: beside the
    // next copies where the card allows, else here and now. Throws RunFailure
    // when the card failed.
    void CommitWaiting();
    // Waits for the group put in place beside, and counts it.
    void FinishCommit();
    // Counts a group's copies placed; throws RunFailure when the card failed.
    void Count(CommitGroup::Result result, GroupCopies& group);
    void TellFailures(std::vector<CommitGroup::Failure> failures, const GroupCopies& group);
    // Velbrook.m3u8 in the destination (and Velbrook 2.m3u8 and on, past the
    // player's caps), after a run that changed the card's songs; removed when
    // no song is left.
    void WritePlaylist(const std::vector<std::string>& keptSongs);
    void WritePlaylistFile(const std::string& path, const std::string& text);
    // What a player reads of playlists.
    PlaylistCaps Caps() const;
    // Each pinned playlist onto the card under its name, with its songs there.
    void WritePinnedPlaylists(const std::vector<std::string>& keptSongs);
    // Each pinned playlist's songs on the card, by their names there, in its order.
    std::vector<std::vector<std::string>> PinnedOnCard(const std::vector<std::string>& keptSongs) const;
    // A pinned playlist's copy on the card, in place of the one an earlier run wrote, never of the user's.
    void WritePinnedPlaylist(const std::string& name, const std::vector<std::string>& songs, PlaylistCaps caps);

    Parts parts_;
    RunLedger ledger_;
    // The card paths this run gave its copies, letter case folded.
    std::unordered_set<std::string> namesGiven_;
    // The copies waiting in the group, and those of the group put in place beside.
    GroupCopies waiting_;
    GroupCopies begun_;
    // The leveled copies among the converted files waiting.
    std::unordered_set<std::string> leveledCopies_;
    // With player-safe tags: the tags of the songs drawn ahead, made meanwhile.
    std::optional<TagsAhead> tagsAhead_;
    std::vector<PinnedPlaylist> pinned_;
};

}  // namespace velbrook
