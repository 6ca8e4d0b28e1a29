#include "copy_engine/CardWrites.h"

#include <span>

#include "common/LetterCase.h"
#include "copy_engine/CopyComparer.h"
#include "copy_engine/PlayerProfile.h"
#include "copy_engine/Playlist.h"
#include "copy_engine/RunFailure.h"
#include "copy_engine/SongFormats.h"
#include "platform/common/PendingFile.h"

namespace velbrook {

namespace {

constexpr const char* kDestinationFailed = "Copying stopped because the destination disk failed.";

RunFailure CardFailed(const std::string& reason) {
    return RunFailure(std::string(kDestinationFailed) + "\r\n" + reason);
}

}  // namespace

CardWrites::CardWrites(Parts parts) : parts_(parts) {
    if (parts_.tagger) tagsAhead_.emplace(*parts_.tagger, ConversionOf(parts_.request.options));
}

void CardWrites::AskTag(const std::string& path) {
    if (tagsAhead_ && FormatOf(path) == MusicFormat::Mp3) tagsAhead_->Ask(path);
}

void CardWrites::Verify() {
    try {
        parts_.hold.Verify();
    } catch (const FileError& error) {
        throw CardFailed(error.what());
    }
}

void CardWrites::MakeStaging() { MakeFoldersOf(parts_.targets.DestinationFolder() + kStagingFolder + "\\"); }

void CardWrites::RemoveStaging() {
    try {
        // Empty once every copy is in place or gone; a later survey takes what is left.
        parts_.hold.RemoveEmptyFolder(parts_.targets.DestinationFolder() + kStagingFolder);
    } catch (const std::exception&) {
        // The card is failing already; the first failure is the one reported.
    }
}

void CardWrites::MakeFoldersOf(const std::string& target) {
    const std::string& destination = parts_.targets.DestinationFolder();
    try {
        // Each folder from the destination down, the song's own last.
        for (auto slash = target.find('\\', destination.size()); slash != std::string::npos;
             slash = target.find('\\', slash + 1)) {
            parts_.hold.MakeFolder(target.substr(0, slash));
        }
    } catch (const DestinationRefused& refused) {
        throw RunFailure(refused.what());
    } catch (const FileError& error) {
        throw CardFailed(error.what());
    }
}

void CardWrites::KeepConversion(const std::string& readFrom, const std::string& path, std::shared_ptr<const void> lease,
                                bool leveledCopy) {
    waiting_.convertedFrom[readFrom] = path;
    if (leveledCopy) leveledCopies_.insert(readFrom);
    waiting_.leases.push_back(std::move(lease));
}

bool CardWrites::GaveName(const std::string& target) const { return namesGiven_.contains(FoldCase(target)); }

void CardWrites::Copy(const std::string& path, const std::string& target, std::int64_t bytes, CopyPhase phase,
                      const std::string& readFrom) {
    auto& view = parts_.context.view;
    // A converted song was started before its conversion was waited for.
    if (readFrom == path) view.SongStarted(phase, path);
    view.RepaintStatus();
    view.Yield();
    std::optional<std::int64_t> written;
    try {
        written = Write(path, target, bytes, readFrom);
    } catch (const FileError& error) {
        if (error.cause == FailureCause::FolderFull) {
            // As on a full card: the run ends here, and says why.
            parts_.outcome.folderFull = error.what();
        } else if (error.OnSource()) {
            parts_.fates.SourceFailed(path, error);
        } else if (error.OnlyThisFile()) {
            // A name the card refuses or no room after rounding costs this file only.
            parts_.fates.Failed(path, error.what());
        } else {
            throw CardFailed(error.what());
        }
    } catch (const DestinationRefused& refused) {
        // A folder on the way was swapped for a link or another disk's folder.
        throw RunFailure(refused.what());
    }
    // A copy that waits in its group is counted; anything else has the card measured again.
    if (written) {
        parts_.capacity.Wrote(*written);
    } else {
        parts_.capacity.Invalidate();
    }
    parts_.capacity.ShowFreeSpace();
}

std::optional<CardTag> CardWrites::TagFor(const std::string& path, std::string& keptBecause) {
    if (!tagsAhead_ || FormatOf(path) != MusicFormat::Mp3) return std::nullopt;
    auto made = tagsAhead_->Take(path, [this] { parts_.context.view.Yield(); });
    if (const auto* failed = std::get_if<ConversionFailed>(&made)) {
        // An unreadable song fails when its copy reads it, and says why there.
        if (failed->kind != ConversionFailed::Kind::SourceUnreadable) keptBecause = failed->what();
        return std::nullopt;
    }
    std::optional<CardTag> tag = std::move(std::get<std::optional<CardTag>>(made));
    if (!tag) keptBecause = "its tag cannot be parsed";
    // Nothing to rewrite: the copy is the song's own bytes.
    if (tag && tag->bytes.empty() && tag->audioStart == 0) return std::nullopt;
    return tag;
}

std::optional<std::int64_t> CardWrites::Write(const std::string& path, const std::string& target, std::int64_t bytes,
                                              const std::string& readFrom) {
    if (parts_.targets.MakesFolders()) MakeFoldersOf(target);
    std::string keptBecause;
    const bool songsLayout = readFrom == path || leveledCopies_.contains(readFrom);
    std::optional<CardTag> tag = songsLayout ? TagFor(path, keptBecause) : std::nullopt;
    std::optional<std::int64_t> written;
    if (parts_.transfer.CopyOneFile(readFrom, target, tag ? &*tag : nullptr) == FileTransfer::Copied::Waiting) {
        if (!keptBecause.empty()) parts_.outcome.tagsKept.push_back({path, keptBecause});
        // The card's copy is its new tag and the song from its audio on.
        if (tag) bytes += static_cast<std::int64_t>(tag->bytes.size()) - tag->audioStart;
        if (tag) waiting_.retagged.insert_or_assign(readFrom, std::move(*tag));
        namesGiven_.insert(FoldCase(target));
        parts_.fates.SongRead();
        parts_.targets.Added(target);
        parts_.context.view.SongWritten(path, target, bytes);
        ledger_.Wait({path, target, bytes});
        written = bytes;
    }
    if (parts_.group.Full()) CommitWaiting();
    return written;
}

void CardWrites::CommitWaiting() {
    FinishCommit();
    begun_ = std::exchange(waiting_, {});
    begun_.copies = ledger_.TakeWaiting();
    leveledCopies_.clear();
    const bool verify = parts_.request.options.verify;
    // A driver answers the renames of one group while the next one is written.
    if (!verify && parts_.hold.PlacesWhileWriting()) return parts_.group.BeginCommit();
    CopyComparer comparer(parts_.context.api);
    CommitGroup::ReadBack readBack;
    if (verify) {
        readBack = [this, &comparer](ByteFile& copy, const std::string& source) {
            const auto tag = begun_.retagged.find(source);
            return comparer.HoldsTheSameBytes(copy, source, tag == begun_.retagged.end() ? nullptr : &tag->second);
        };
    }
    Count(parts_.group.Commit(readBack), begun_);
}

void CardWrites::FinishCommit() {
    if (auto result = parts_.group.FinishCommit()) Count(std::move(*result), begun_);
}

void CardWrites::Count(CommitGroup::Result result, GroupCopies& group) {
    parts_.capacity.Invalidate();
    const std::vector<RunLedger::Copy> copies = std::exchange(group.copies, {});
    const std::size_t destination = parts_.targets.DestinationFolder().size();
    for (std::size_t i = 0; i < result.placed.size() && i < copies.size(); ++i) {
        if (!result.placed[i]) continue;
        parts_.capacity.Placed(copies[i].target);
        ledger_.Placed(copies[i], copies[i].target.substr(destination));
        parts_.fates.Copied(copies[i]);
    }
    TellFailures(std::move(result.failures), group);
    if (!result.lastCommitted.empty()) ledger_.Wrote(result.lastCommitted);
    // As on a full card: the run ends once this group is in place, and says why.
    auto& folderFull = parts_.outcome.folderFull;
    if (result.folderFull && folderFull.empty()) folderFull = *result.folderFull;
    group = {};
    if (!result.cardFailure) return;
    // The copies written meanwhile go as the rest of a failed group does.
    parts_.group.Discard();
    ledger_.TakeWaiting();
    waiting_ = {};
    leveledCopies_.clear();
    throw CardFailed(*result.cardFailure);
}

void CardWrites::TellFailures(std::vector<CommitGroup::Failure> failures, const GroupCopies& group) {
    for (auto& failure : failures) {
        if (const auto song = group.convertedFrom.find(failure.source); song != group.convertedFrom.end()) {
            failure.source = song->second;
        }
        if (failure.cause == FailureCause::NameTaken) {
            // Something else took the name meanwhile; the copy is gone, the card's file stays.
            parts_.fates.NameTaken(failure.source);
        } else {
            parts_.fates.Failed(failure.source, failure.reason);
        }
    }
}

void CardWrites::Flush(const std::vector<std::string>& keptSongs) {
    const RunOutcome& outcome = parts_.outcome;
    CommitWaiting();
    FinishCommit();
    RemoveStaging();
    const bool changed = outcome.copied > 0 || outcome.deleted > 0;
    if (outcome.end != RunOutcome::End::Failed) {
        if (changed && parts_.request.options.playlist) WritePlaylist(keptSongs);
        WritePinnedPlaylists(keptSongs);
    }
    parts_.hold.FlushToDisk(ledger_.LastFile());
}

void CardWrites::WritePlaylist(const std::vector<std::string>& keptSongs) {
    const std::vector<std::string> written = ledger_.WrittenNames();
    const std::string& folder = parts_.targets.DestinationFolder();
    auto& hold = parts_.hold;
    const CardNaming naming = parts_.targets.Naming();
    // The playlists are the run's own files: the old ones go, whatever replaces
    // them, also those an earlier run named for another player.
    for (const CardNaming& named : {CardNaming{}, naming}) {
        for (std::size_t i = 0; hold.DeleteFileA(folder + PlaylistName(i, named)) || i == 0; ++i) {
        }
    }
    if (keptSongs.empty() && written.empty()) return;
    std::vector<std::string> first;
    for (const auto& songs : PinnedOnCard(keptSongs)) first.insert(first.end(), songs.begin(), songs.end());
    const auto texts = PlaylistTexts(keptSongs, written, parts_.outcome.notInPlaylist, Caps(), first);
    for (std::size_t i = 0; i < texts.size(); ++i) WritePlaylistFile(folder + PlaylistName(i, naming), texts[i]);
}

PlaylistCaps CardWrites::Caps() const {
    const PlayerLimits player = LimitsOf(parts_.request.options);
    // Where every file counts, the run kept room for so many playlists and no more.
    const std::int32_t playlists =
        player.countsOtherFiles && player.filesInAll > 0 ? PlaylistFiles(player) : player.playlists;
    return {static_cast<std::size_t>(player.playlistEntries), static_cast<std::size_t>(player.playlistBytes),
            static_cast<std::size_t>(playlists)};
}

void CardWrites::WritePinnedPlaylists(const std::vector<std::string>& keptSongs) {
    if (pinned_.empty()) return;
    const PlaylistCaps caps = Caps();
    const auto pinned = PinnedOnCard(keptSongs);
    for (std::size_t i = 0; i < pinned.size(); ++i) {
        if (!pinned[i].empty()) WritePinnedPlaylist(pinned_[i].name, pinned[i], {caps.entries, caps.bytes, 1});
    }
}

std::vector<std::vector<std::string>> CardWrites::PinnedOnCard(const std::vector<std::string>& keptSongs) const {
    std::unordered_map<std::string, std::string> written;
    for (const auto& [source, name] : ledger_.Written()) written.emplace(source, name);
    const std::unordered_set<std::string> kept(keptSongs.begin(), keptSongs.end());
    std::vector<std::vector<std::string>> onCard;
    for (const PinnedPlaylist& playlist : pinned_) {
        auto& songs = onCard.emplace_back();
        for (const auto& source : playlist.songs) {
            if (const auto copy = written.find(source); copy != written.end()) {
                songs.push_back(copy->second);
            } else if (std::string place = parts_.targets.PlaceOf(source); kept.contains(place)) {
                songs.push_back(std::move(place));
            }
        }
    }
    return onCard;
}

void CardWrites::WritePinnedPlaylist(const std::string& name, const std::vector<std::string>& songs,
                                     PlaylistCaps caps) {
    const std::string path = parts_.targets.DestinationFolder() + CardName(name + ".m3u8", parts_.targets.Naming());
    auto& hold = parts_.hold;
    try {
        if (!IsPinnedPlaylist(*hold.OpenFile(path))) {
            parts_.outcome.failedCopies.push_back({path, "a file of that name on the card is not Velbrook's"});
            return;
        }
        hold.RemoveFile(path);
    } catch (const FileError& error) {
        // None there yet: the usual case. A card that failed fails the next write too.
        if (!error.OnlyThisFile()) throw;
    }
    std::vector<std::string> leftOut;
    WritePlaylistFile(path, PinnedPlaylistText(songs, leftOut, caps));
}

void CardWrites::WritePlaylistFile(const std::string& path, const std::string& text) {
    try {
        // Written whole under a temporary name and then put in place, like every copy.
        PendingFile playlist(parts_.hold, path);
        playlist.File().WriteAt(0, std::as_bytes(std::span(text)));
        playlist.File().GrantPermissions(0666);
        playlist.Commit();
        ledger_.Wrote(path);
    } catch (const FileError& error) {
        if (!error.OnlyThisFile()) throw;
        parts_.outcome.failedCopies.push_back({path, error.what()});
    }
}

}  // namespace velbrook
