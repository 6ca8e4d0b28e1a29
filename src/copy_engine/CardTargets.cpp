/*
 * Turns a source song's path into the path its copy takes on the card. FoldersOf picks the folders
 * for the layout in use, CardFoldersOf puts them through the card's naming, PlaceOf adds the file
 * name, and TargetOf adds the destination and a number where the layout has one. The layout and
 * the songs already on the card must be set before targets are asked for. TargetOf moves no count
 * on, so Added must follow each copy before the next target is worked out.
 */
#include "copy_engine/CardTargets.h"

#include <algorithm>
#include <map>

#include "common/LetterCase.h"
#include "common/PathText.h"

namespace velbrook {

// Counts the kept songs of each numbered folder for the filler: "7\a.mp3" adds one to folder 7. A
// kept song without a folder gives its name but no count. A folder name that does not start with a
// number makes stoi throw.
void CardTargets::UseNumberedFolders(std::int32_t songsPerFolder, const std::vector<std::string>& keptSongs,
                                     int lastFolder) {
    std::map<int, std::int64_t> songs;
    for (const auto& kept : keptSongs) {
        namesOnCard_.insert(FoldCase(GetFileName(kept)));
        const auto slash = kept.find('\\');
        if (slash != std::string::npos) ++songs[std::stoi(kept.substr(0, slash))];
    }
    filler_.emplace(songsPerFolder, std::move(songs), lastFolder);
}

void CardTargets::KeepFolders(const std::string& sourceFolder) { sourceFolder_ = WithTrailingBackslash(sourceFolder); }

void CardTargets::UseAlbums(const std::string& sourceFolder, bool numbered) {
    // Kept folders win only if KeepFolders was called first, since FoldersOf looks at albumSource_
    // before them.
    if (KeepsFolders()) return;
    albumSource_ = WithTrailingBackslash(sourceFolder);
    numberedAlbums_ = numbered;
}

void CardTargets::AlbumsKept(const std::vector<std::string>& keptSongs) {
    if (!numberedAlbums_) return;
    for (const auto& kept : keptSongs) {
        const auto slash = kept.find('\\');
        if (slash == std::string::npos) continue;
        const std::string folder = kept.substr(0, slash);
        const auto numbered = NumberedAlbumOf(folder);
        if (!numbered) continue;
        // The first folder found for an album stays its folder, spelled as on the card. Kept
        // numbers 3 and 7 make the next one 8; gaps are not filled.
        albumFolders_.try_emplace(FoldCase(numbered->album), folder);
        nextAlbum_ = std::max(nextAlbum_, numbered->number + 1);
    }
}

std::string CardTargets::AlbumFolderOf(const std::string& path) const {
    // The names end with the file itself: "Artist\Album\CD1\a.mp3" gives four, and the album
    // becomes "Artist - CD1".
    auto names = NamesBelow(path, albumSource_).value_or(std::vector<std::string>{});
    if (names.size() <= 1) {
        // Songs directly in the source: the source's own folder is their album.
        const std::string source = GetFileName(albumSource_.substr(0, albumSource_.size() - 1));
        // A drive root such as "D:\" has no folder name to lend, and its colon cannot stand in
        // one.
        return source.empty() || source.ends_with(':') ? "Music" : source;
    }
    names.pop_back();
    if (names.size() == 1) return names.front();
    // Appended piece by piece: GCC 12 warns falsely about a literal + std::string in release builds.
    std::string album = names.front();
    album += " - ";
    album += names.back();
    return album;
}

std::vector<std::string> CardTargets::FoldersOf(const std::string& path) const {
    if (!albumSource_.empty()) return {AlbumFolderOf(path)};
    if (!KeepsFolders()) return {};
    auto names = NamesBelow(path, sourceFolder_).value_or(std::vector<std::string>{});
    if (!names.empty()) names.pop_back();
    return names;
}

// Builds each name with the naming in use and again with safe names on; a difference means the
// card needs the safe form.
bool CardTargets::RefusesName(const std::string& path) const {
    if (naming_.safeNames || !windowsNameRules_) return false;
    CardNaming safe = naming_;
    safe.safeNames = true;
    const auto refused = [&](const std::string& name) { return CardName(name, safe) != CardName(name, naming_); };
    for (const auto& folder : FoldersOf(path)) {
        if (refused(folder)) return true;
    }
    return refused(formats_.CardFileName(GetFileName(path)));
}

CardFolderSet CardTargets::CardFolders(const PathStore& found, const Exclusions& exclusions) const {
    // Numbered album folders count only while the run numbers albums: a
    // folder of the user's such as "100 Hits" is not an album of the run's.
    CardFolderSet set{.folders = {}, .numbered = numberedAlbums_, .foldsCase = windowsNameRules_};
    std::string last;
    for (std::size_t index = 0; index < found.Count(); ++index) {
        const std::string path(found.At(index));
        if (exclusions.Excludes(path)) continue;
        const std::string& prefix = CardFoldersOf(path);
        if (prefix == last) continue;
        last = prefix;
        // Each folder from the destination down.
        for (auto slash = prefix.find('\\'); slash != std::string::npos; slash = prefix.find('\\', slash + 1)) {
            // The prefix ends in a backslash, so the deepest folder gets in too: "Artist\Album\"
            // inserts "Artist", then "Artist\Album".
            set.Insert(std::string_view(prefix).substr(0, slash));
        }
    }
    return set;
}

const std::string& CardTargets::CardFoldersOf(const std::string& path) const {
    const std::string_view parent(path.data(), path.rfind('\\') + 1);
    // A change of layout does not clear this cache, so it must come before the first lookup. The
    // returned reference changes its text when a song of another parent is asked for.
    if (parent != cachedParent_) {
        cachedParent_ = parent;
        cachedFolders_.clear();
        for (const auto& folder : FoldersOf(path)) {
            // Appended piece by piece: GCC 12 warns falsely about a literal + std::string in release builds.
            cachedFolders_ += CardName(folder, naming_);
            cachedFolders_ += '\\';
        }
    }
    return cachedFolders_;
}

std::string CardTargets::PlaceOf(const std::string& path, bool asMp3) const {
    return CardFoldersOf(path) + NameOf(path, asMp3);
}

bool CardTargets::TooDeep(const std::string& path) const {
    if (maxLevels_ <= 0) return false;
    // "E:\Music\" lies one level down; each card folder of the song and a numbered folder one more.
    const auto levels = std::ranges::count(destinationFolder_, '\\') - 1 +
                        std::ranges::count(CardFoldersOf(path), '\\') + (filler_ ? 1 : 0);
    // With "E:\Music\" and "Artist\Album\" the count is 1 + 2 = 3: a limit of 3 takes the song, a
    // limit of 2 does not.
    return levels > maxLevels_;
}

bool CardTargets::NameElsewhereOnCard(const std::string& path) const {
    return filler_ && namesOnCard_.contains(FoldCase(NameOf(path)));
}

std::string CardTargets::NameOf(const std::string& path, bool asMp3) const {
    const std::string name = GetFileName(path);
    return CardName(asMp3 ? Mp3NameOf(name) : formats_.CardFileName(name), naming_);
}

std::string CardTargets::NumberedAlbumFolder(const std::string& album) const {
    // A new album's number is only proposed here; Added claims it, so asking again before that
    // gives the same folder.
    if (const auto known = albumFolders_.find(FoldCase(album)); known != albumFolders_.end()) return known->second;
    std::string folder = NumberedFolderName(nextAlbum_);
    folder += ' ';
    folder += album;
    return folder;
}

std::string CardTargets::TargetOf(const std::string& path, bool asMp3) const {
    const std::string name = PlaceOf(path, asMp3);
    if (numberedAlbums_) {
        const auto slash = name.find('\\');
        // The album folder comes first in the place, and the second part keeps its backslash:
        // "Artist - Album\01.mp3" is cut at 14.
        return destinationFolder_ + NumberedAlbumFolder(name.substr(0, slash)) + name.substr(slash);
    }
    if (!filler_) return destinationFolder_ + name;
    // Current is 0 once all folders are full, so AllFoldersFull has to be asked beforehand.
    return destinationFolder_ + NumberedFolderName(filler_->Current()) + "\\" + name;
}

void CardTargets::LimitSongs(std::int32_t songs, std::size_t onCard) {
    maxSongs_ = songs;
    // Replaces the count, so it belongs before the first Added. With a limit of 100 and 98 on the
    // card, one Added leaves room for 1.
    songs_ = static_cast<std::int64_t>(onCard);
}

void CardTargets::Added(const std::string& target) {
    ++songs_;
    if (numberedAlbums_) {
        const std::string folder = target.substr(
            destinationFolder_.size(), target.find('\\', destinationFolder_.size()) - destinationFolder_.size());
        const auto numbered = NumberedAlbumOf(folder);
        // Only an album's first song gets its folder in, so later songs of the album leave the
        // next number alone.
        if (numbered && albumFolders_.try_emplace(FoldCase(numbered->album), folder).second) {
            nextAlbum_ = std::max(nextAlbum_, numbered->number + 1);
        }
        return;
    }
    if (!filler_) return;
    filler_->Added();
    namesOnCard_.insert(FoldCase(GetFileName(target)));
}

}  // namespace velbrook
