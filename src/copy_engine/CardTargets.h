#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/LetterCase.h"
#include "common/PathStore.h"
#include "copy_engine/CardName.h"
#include "copy_engine/Exclusions.h"
#include "copy_engine/NumberedFolders.h"
#include "copy_engine/SongFormats.h"

namespace velbrook {

// The card folders that the songs a run may draw land in, as paths below the
// destination, compared as the card compares names (letter case folded on
// FAT and exFAT, exactly elsewhere); with `numbered`, a top folder may also
// carry a number before that name ("007 Artist - Album").
struct CardFolderSet {
    bool Contains(std::string_view folder) const {
        return folders.contains(foldsCase ? FoldCase(folder) : std::string(folder));
    }
    void Insert(std::string_view folder) { folders.insert(foldsCase ? FoldCase(folder) : std::string(folder)); }

    std::unordered_set<std::string> folders;
    bool numbered = false;
    bool foldsCase = true;
};

// Where drawn songs land on the card: the name each takes there and, with
// songs in numbered folders, the folder that takes the next one.
class CardTargets {
public:
    // `destinationFolder` ends in a backslash; `windowsNameRules` says the
    // card refuses what FAT and exFAT refuse; `formats` say which songs land as MP3s.
    CardTargets(std::string destinationFolder, CardNaming naming, bool windowsNameRules, SongFormats formats = {})
        : destinationFolder_(std::move(destinationFolder)),
          naming_(naming),
          windowsNameRules_(windowsNameRules),
          formats_(formats) {}

    // Songs go into numbered folders, `songsPerFolder` in each; `keptSongs`
    // are the songs left on the card, as paths below the destination folder.
    // No folder after `lastFolder` is filled.
    void UseNumberedFolders(std::int32_t songsPerFolder, const std::vector<std::string>& keptSongs,
                            int lastFolder = kLastNumberedFolder);
    bool InNumberedFolders() const { return filler_.has_value(); }
    // Songs land at their paths below `sourceFolder` (a path text), each
    // folder's name under the card's rules too.
    void KeepFolders(const std::string& sourceFolder);
    bool KeepsFolders() const { return !sourceFolder_.empty(); }
    // Whole albums of `sourceFolder` (a path text) land each in a folder of its
    // own, "Artist - Album"; with folders kept they land at their paths instead.
    // `numbered`: the album folders are numbered in the order their first
    // songs are added ("007 Artist - Album").
    void UseAlbums(const std::string& sourceFolder, bool numbered);
    // Numbered album folders: those of `keptSongs` (paths below the
    // destination folder) keep their numbers, and new ones come after them.
    void AlbumsKept(const std::vector<std::string>& keptSongs);
    // Songs land in folders that the run makes.
    bool MakesFolders() const { return filler_ || KeepsFolders() || !albumSource_.empty(); }
    // With folders kept or whole albums: the card folders the source's songs
    // that no pattern excludes land in, and those above them.
    CardFolderSet CardFolders(const PathStore& found, const Exclusions& exclusions) const;
    // Every numbered folder the run may fill is full.
    bool AllFoldersFull() const { return filler_ && filler_->Current() == 0; }
    // The number of the last numbered folder the run may fill; 0 without numbered folders.
    int LastNumberedFolder() const { return filler_ ? filler_->LastFolder() : 0; }

    // The card would refuse or alter the song's name, which card-safe names
    // would have made safe.
    bool RefusesName(const std::string& path) const;
    // In numbered folders: a song of this name is on the card in another folder.
    bool NameElsewhereOnCard(const std::string& path) const;
    // The song's name on the card; `asMp3` for a song converted whatever its format.
    std::string NameOf(const std::string& path, bool asMp3 = false) const;
    // Where the song lands below the destination folder, numbered folders
    // aside: its name, or with folders kept its card folders and its name.
    std::string PlaceOf(const std::string& path, bool asMp3 = false) const;
    // The full path text a drawn song lands as.
    std::string TargetOf(const std::string& path, bool asMp3 = false) const;
    // A song was copied to `target`.
    void Added(const std::string& target);
    // At most `songs` songs in the destination, `onCard` of them there already (0: no limit).
    void LimitSongs(std::int32_t songs, std::size_t onCard);
    // How many more songs the destination takes; -1 for any number.
    std::int64_t RoomForSongs() const { return maxSongs_ > 0 ? std::max<std::int64_t>(maxSongs_ - songs_, 0) : -1; }
    // No song lands in a folder more than `levels` folders below the card's root (0: no limit).
    void LimitLevels(std::int32_t levels) { maxLevels_ = levels; }
    // The song's card folder would lie deeper than the player reads.
    bool TooDeep(const std::string& path) const;

    const std::string& DestinationFolder() const { return destinationFolder_; }
    CardNaming Naming() const { return naming_; }

private:
    // With folders kept: the names of the folders from the source folder down
    // to the song's; with whole albums, the album's folder.
    std::vector<std::string> FoldersOf(const std::string& path) const;
    // The card folders of FoldersOf, each ending in a backslash; the songs of
    // one folder are asked for one after another, so the last answer is kept.
    const std::string& CardFoldersOf(const std::string& path) const;
    // "Artist - Album": the first folder below the source and the song's own.
    std::string AlbumFolderOf(const std::string& path) const;
    // With numbered album folders: the numbered folder of the album's card name.
    std::string NumberedAlbumFolder(const std::string& album) const;

    std::string destinationFolder_;
    std::int32_t maxLevels_ = 0;
    std::int64_t maxSongs_ = 0;
    std::int64_t songs_ = 0;
    CardNaming naming_;
    bool windowsNameRules_;
    SongFormats formats_;
    std::optional<FolderFiller> filler_;
    std::string sourceFolder_;  // ends in a backslash; empty unless folders are kept
    std::string albumSource_;   // ends in a backslash; empty unless albums land in folders of their own
    bool numberedAlbums_ = false;
    // Album card names, letter case folded, and their numbered folders.
    std::unordered_map<std::string, std::string> albumFolders_;
    int nextAlbum_ = 1;
    mutable std::string cachedParent_;
    mutable std::string cachedFolders_;
    // The names on the card in any numbered folder, letter case folded.
    std::unordered_set<std::string> namesOnCard_;
};

}  // namespace velbrook
