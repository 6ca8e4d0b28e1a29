#include "copy_engine/DestinationSurvey.h"

#include <algorithm>

#include "common/LetterCase.h"
#include "common/PathText.h"
#include "common/Wildcard.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/NumberedFolders.h"
#include "copy_engine/Playlist.h"
#include "copy_engine/RunFailure.h"
#include "copy_engine/ShuffleFolder.h"
#include "platform/DestinationTexts.h"

namespace velbrook {

namespace {

constexpr const char* kUnreadable = "The destination folder cannot be read.\r\n";
constexpr const char* kNotDeleted = "The songs on the card could not be deleted.\r\n";

}  // namespace

FolderListing DestinationSurvey::ListDestination(DestinationHold& card, const std::string& folder) const {
    try {
        return card.ListFolder(folder);
    } catch (const DestinationRefused& refused) {
        throw RunRefused(refused.what());
    } catch (const FileError& error) {
        throw RunFailure(kUnreadable + std::string(error.what()));
    }
}

void DestinationSurvey::SurveyFolder(const std::string& folder, const FolderListing& listing,
                                     const RunOptions& options) {
    const SongFormats formats = options.Formats();
    for (const auto& name : listing.files) {
        std::string path = folder + name;
        if (options.skipCompanions && IsCompanionName(name)) {
            found_.companions.insert(std::move(path));
        } else if (formats.IsCardMusic(name)) {
            std::int64_t bytes = -1;
            try {
                bytes = context_.api.FileLength(path);
            } catch (const FileError&) {
                // Unmeasured, it frees no room that the run counts on.
            }
            // An empty file under a song's name is what a card pulled at the wrong
            // moment leaves (vfat): no song, whatever its name says.
            if (bytes == 0) {
                found_.empties.push_back(std::move(path));
                continue;
            }
            found_.bytes += std::max<std::int64_t>(bytes, 0);
            found_.sizes.push_back(std::max<std::int64_t>(bytes, 0));
            found_.songs.push_back(std::move(path));
        } else if (!WildcardMatch(name, kTemporaryCopyPattern) &&
                   !(options.playlist && folder == folder_ && IsPlaylistName(name))) {
            ++found_.otherFiles;
        }
    }
    RemoveUnfinishedCopies(folder, listing);
}

// Left by a run that was killed while it copied; the hold on the card says
// that no other run is copying now.
void DestinationSurvey::RemoveUnfinishedCopies(const std::string& folder, const FolderListing& listing) {
    for (const auto& name : listing.files) {
        if (WildcardMatch(name, kTemporaryCopyPattern)) transfer_.DeleteFileQuiet(folder + name);
    }
}

// A run killed while it filled numbered folders leaves its copies there; a
// run without them still takes them away, or they would keep the room for
// good. A numbered folder it cannot reach as the card's own is not its to clean.
void DestinationSurvey::RemoveCopiesLeftInNumberedFolders(DestinationHold& card, const FolderListing& top) {
    for (const auto& name : top.folders) {
        if (!IsNumberedFolderName(name)) continue;
        const std::string numbered = folder_ + name;
        try {
            RemoveUnfinishedCopies(numbered + "\\", card.ListFolder(numbered));
        } catch (const DestinationRefused&) {
        } catch (const FileError&) {
        }
    }
}

void DestinationSurvey::RemoveStaging(DestinationHold& card, const FolderListing& top) {
    for (const auto& name : top.folders) {
        if (!EqualsIgnoringCase(name, kStagingFolder)) continue;
        const std::string staging = folder_ + name;
        RemoveUnfinishedCopies(staging + "\\", ListDestination(card, staging));
        card.RemoveEmptyFolder(staging);
    }
}

bool DestinationSurvey::PutBackShuffled(DestinationHold& card, const FolderListing& top) {
    const bool shuffled = std::ranges::any_of(
        top.folders, [](const std::string& name) { return EqualsIgnoringCase(name, kShuffleFolder); });
    if (!shuffled) return false;
    try {
        // Songs whose names were taken meanwhile stay hidden there, whole; no fill replaces them.
        notShuffled_ = PutBackShuffledSongs(card, folder_, top).foreign;
    } catch (const DestinationRefused& refused) {
        throw RunRefused(refused.what());
    } catch (const FileError& error) {
        throw RunFailure(kUnreadable + std::string(error.what()));
    }
    return true;
}

void DestinationSurvey::SurveyKeptFolders(DestinationHold& card, const std::string& folder,
                                          const FolderListing& listing, const RunOptions& options,
                                          const CardFolderSet& cardFolders) {
    const std::string below = folder.substr(folder_.size());
    const auto isCardFolder = [&](const std::string& name) {
        if (cardFolders.Contains(below + name)) return true;
        if (cardFolders.numbered && below.empty()) {
            const auto numbered = NumberedAlbumOf(name);
            return numbered && cardFolders.Contains(numbered->album);
        }
        return false;
    };
    for (const auto& name : listing.files) {
        // A file in a kept folder's place: no song of that folder could be put there.
        if (isCardFolder(name)) throw RunRefused(NotAFolder(folder + name));
    }
    for (const auto& name : listing.folders) {
        if (!isCardFolder(name)) continue;
        const std::string sub = folder + name;
        found_.keptFolders.push_back(sub);
        const FolderListing subListing = ListDestination(card, sub);
        SurveyFolder(sub + "\\", subListing, options);
        SurveyKeptFolders(card, sub + "\\", subListing, options, cardFolders);
    }
}

void DestinationSurvey::Survey(DestinationHold& card, const RunRequest& request, KeyedList& destinationNames,
                               const CardFolderSet* cardFolders) {
    context_.view.SurveyingCard();
    folder_ = WithTrailingBackslash(request.destination);
    deleteMode_ = request.DeletesOldSongs();
    capacity_.ShowFreeSpace();
    found_ = {};
    kept_.clear();
    notShuffled_.clear();
    cardFolders_ = cardFolders;

    const RunOptions& options = request.options;
    FolderListing top = ListDestination(card, folder_);
    if (PutBackShuffled(card, top)) top = ListDestination(card, folder_);
    RemoveStaging(card, top);
    SurveyFolder(folder_, top, options);
    if (cardFolders) SurveyKeptFolders(card, folder_, top, options, *cardFolders);
    if (options.songsPerFolder == 0) RemoveCopiesLeftInNumberedFolders(card, top);
    if (options.songsPerFolder > 0) {
        for (const auto& name : top.files) {
            // A file in a numbered folder's place: no song could be put there.
            if (IsNumberedFolderName(name)) throw RunRefused(NotAFolder(folder_ + name));
        }
        for (const auto& name : top.folders) {
            if (!IsNumberedFolderName(name)) continue;
            const std::string numbered = folder_ + name;
            found_.numberedFolders.push_back(numbered);
            SurveyFolder(numbered + "\\", ListDestination(card, numbered), options);
        }
    }
    for (const auto& path : found_.songs) {
        const std::string name = PlaceOf(path);
        // On a file system that tells letter case apart two names may share a key: the first is kept.
        if (!destinationNames.HasKey(NameKey(name))) destinationNames.Add(name, NameKey(name));
    }
    cardFolders_ = nullptr;
}

std::string DestinationSurvey::PlaceOf(const std::string& path) const {
    // Without card folders songs are named by their file names alone.
    if (!cardFolders_) return GetFileName(path);
    std::string place = path.substr(folder_.size());
    const auto slash = place.find('\\');
    if (!cardFolders_->numbered || slash == std::string::npos) return place;
    const std::string_view top = std::string_view(place).substr(0, slash);
    const auto numbered = NumberedAlbumOf(top);
    // An artist named "100 Monkeys" keeps the number that is part of the name.
    if (numbered && cardFolders_->Contains(numbered->album) && !cardFolders_->Contains(top)) {
        place.erase(0, slash - numbered->album.size());
    }
    return place;
}

bool DestinationSurvey::DeleteFromCard(const std::string& path) {
    try {
        return transfer_.DeleteFromCard(path);
    } catch (const FileError& error) {
        throw RunFailure(kNotDeleted + std::string(error.what()));
    }
}

void DestinationSurvey::DeleteSongs(DestinationHold& card) {
    auto& view = context_.view;
    for (const auto& path : found_.songs) {
        view.DeletingSong(path);
        // A song gone meanwhile was not deleted by this run.
        if (DeleteFromCard(path)) {
            deleted_.push_back(path);
            view.SongDeleted(path);
        }
        // A deleted song's companion goes with it; others stay.
        const std::string companion =
            path.substr(0, path.size() - GetFileName(path).size()) + CompanionName(GetFileName(path));
        if (found_.companions.contains(companion)) DeleteFromCard(companion);
        capacity_.ShowFreeSpace();
    }
    // Numbered folders, and kept folders, that held only songs go too; sub-folders first.
    for (const auto& numbered : found_.numberedFolders) card.RemoveEmptyFolder(numbered);
    for (auto kept = found_.keptFolders.rbegin(); kept != found_.keptFolders.rend(); ++kept) {
        card.RemoveEmptyFolder(*kept);
    }
    capacity_.ShowFreeSpace();
}

std::vector<std::string> DestinationSurvey::Places() const {
    std::vector<std::string> places;
    places.reserve(found_.songs.size());
    for (const auto& path : found_.songs) places.push_back(path.substr(folder_.size()));
    return places;
}

void DestinationSurvey::DeleteOnly(const std::unordered_set<std::string>& places) {
    deleteMode_ = true;
    Found chosen;
    for (std::size_t i = 0; i < found_.songs.size(); ++i) {
        std::string place = found_.songs[i].substr(folder_.size());
        if (!places.contains(place)) {
            kept_.push_back(std::move(place));
            continue;
        }
        chosen.songs.push_back(found_.songs[i]);
        chosen.sizes.push_back(found_.sizes[i]);
        chosen.bytes += found_.sizes[i];
    }
    found_.songs = std::move(chosen.songs);
    found_.sizes = std::move(chosen.sizes);
    found_.bytes = chosen.bytes;
}

void DestinationSurvey::DeleteAll(DestinationHold& card) {
    deleted_.clear();
    // In either mode: the name is free for a whole copy.
    for (const auto& path : found_.empties) DeleteFromCard(path);
    if (deleteMode_) {
        DeleteSongs(card);
    } else {
        for (const auto& path : found_.songs) kept_.push_back(path.substr(folder_.size()));
    }
    context_.view.StepDone();
}

}  // namespace velbrook
