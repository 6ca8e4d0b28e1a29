#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/KeyedList.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/CardTargets.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/RunRequest.h"

namespace velbrook {

// Lists the destination's own music files, deletes them when the user chose
// so, and records their names for the draw. Its own music is the music files
// directly in the destination folder and, with songs in numbered folders,
// those in its sub-folders "001" to "999". The card is read and changed only
// through the run's hold, so a numbered folder that is a link or lies on
// another disk is refused before anything is deleted.
class DestinationSurvey {
public:
    DestinationSurvey(EngineContext& context, Capacity& capacity, FileTransfer& transfer)
        : context_(context), capacity_(capacity), transfer_(transfer) {}

    // Lists the destination's music through the hold and records their names
    // in `destinationNames`; deletes nothing yet. Throws RunFailure when the
    // destination cannot be listed, and RunRefused when a numbered folder is
    // not the card's own.
    // With folders kept or whole albums, `cardFolders` are the folders below
    // the destination that the source's folders become: their songs are the
    // destination's too, named by their paths below it (numbers of numbered
    // album folders left out).
    void Survey(DestinationHold& card, const RunRequest& request, KeyedList& destinationNames,
                const CardFolderSet* cardFolders = nullptr);
    // The surveyed songs, as paths below the destination folder.
    std::vector<std::string> Places() const;
    // A refresh: of the surveyed songs, only these (paths below the
    // destination folder) are deleted; the others are kept.
    void DeleteOnly(const std::unordered_set<std::string>& places);
    // The bytes the deletion of the surveyed songs would free (with delete mode).
    std::int64_t BytesToDelete() const { return deleteMode_ ? found_.bytes : 0; }
    // Deletes the surveyed songs with delete mode, else keeps them. Throws
    // RunFailure when a file stays on the card; Deleted() then tells those gone.
    void DeleteAll(DestinationHold& card);
    // The full paths of the songs DeleteAll deleted.
    const std::vector<std::string>& Deleted() const { return deleted_; }
    // The full paths of the destination's numbered sub-folders, as surveyed.
    const std::vector<std::string>& NumberedFolders() const { return found_.numberedFolders; }
    // Empty files under songs' names, which are no songs: DeleteAll removes them in either mode.
    const std::vector<std::string>& EmptySongs() const { return found_.empties; }
    // What the shuffle folder held that no shuffle recorded as its own, left there.
    const std::vector<std::string>& NotShuffled() const { return notShuffled_; }
    // The songs left on the card, as paths relative to the destination folder.
    const std::vector<std::string>& KeptSongs() const { return kept_; }
    // The files beside the songs that stay: neither music, nor a copy left
    // unfinished, nor a playlist the run writes anew.
    std::int64_t OtherFiles() const { return found_.otherFiles; }

private:
    struct Found {
        std::vector<std::string> songs;
        std::vector<std::int64_t> sizes;  // each song's bytes
        std::unordered_set<std::string> companions;
        std::vector<std::string> numberedFolders;
        std::vector<std::string> empties;
        std::vector<std::string> keptFolders;  // parents before their sub-folders
        std::int64_t bytes = 0;
        std::int64_t otherFiles = 0;
    };

    FolderListing ListDestination(DestinationHold& card, const std::string& folder) const;
    void SurveyFolder(const std::string& folder, const FolderListing& listing, const RunOptions& options);
    void RemoveUnfinishedCopies(const std::string& folder, const FolderListing& listing);
    void RemoveCopiesLeftInNumberedFolders(DestinationHold& card, const FolderListing& top);
    // The copies a killed run left in its staging folder, and the folder.
    void RemoveStaging(DestinationHold& card, const FolderListing& top);
    // Songs a killed shuffle left hidden, back in their folders; true when there was such a folder.
    bool PutBackShuffled(DestinationHold& card, const FolderListing& top);
    void DeleteSongs(DestinationHold& card);
    // False when the file was gone already. Throws RunFailure when it stays.
    bool DeleteFromCard(const std::string& path);
    // The kept folders below `folder` (a path text ending in a backslash), depth first.
    void SurveyKeptFolders(DestinationHold& card, const std::string& folder, const FolderListing& listing,
                           const RunOptions& options, const CardFolderSet& cardFolders);
    // A song's name for the draw: its path below the destination, without a numbered album folder's number.
    std::string PlaceOf(const std::string& path) const;

    EngineContext& context_;
    Capacity& capacity_;
    FileTransfer& transfer_;
    std::string folder_;  // ends in a backslash
    bool deleteMode_ = false;
    Found found_;
    std::vector<std::string> kept_;
    std::vector<std::string> deleted_;
    std::vector<std::string> notShuffled_;
    // With folders kept or whole albums, while a survey runs.
    const CardFolderSet* cardFolders_ = nullptr;
};

}  // namespace velbrook
