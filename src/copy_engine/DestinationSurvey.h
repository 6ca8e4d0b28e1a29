#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "common/KeyedList.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/FileTransfer.h"

namespace velbrook {

// Lists the destination's own music files, deletes them when the user chose
// so, and records their names for the draw. Its own music is the music files
// directly in the destination folder and, with songs in numbered folders,
// those in its sub-folders "001" to "999".
class DestinationSurvey {
public:
    DestinationSurvey(EngineContext& context, Capacity& capacity, FileTransfer& transfer)
        : context_(context), capacity_(capacity), transfer_(transfer) {}

    // Throws RunFailure when the destination folder cannot be listed.
    void DeleteAll(KeyedList& destinationNames);
    // The full paths of the destination's numbered sub-folders; throws
    // RunFailure when the destination folder cannot be listed.
    std::vector<std::string> NumberedFolders() const;
    // The songs left on the card, as paths relative to the destination folder.
    const std::vector<std::string>& KeptSongs() const { return kept_; }

private:
    struct Found {
        std::vector<std::string> songs;
        std::unordered_set<std::string> companions;
        std::vector<std::string> numberedFolders;
    };

    std::vector<FsItem> ListDestination(const std::string& folder) const;
    void SurveyFolder(const std::string& folder, bool skipCompanions, Found& found);
    void DeleteSongs(const std::string& folder, const Found& found);

    EngineContext& context_;
    Capacity& capacity_;
    FileTransfer& transfer_;
    std::vector<std::string> kept_;
};

}  // namespace velbrook
