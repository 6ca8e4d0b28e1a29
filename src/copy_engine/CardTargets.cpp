#include "copy_engine/CardTargets.h"

#include <map>

#include "common/LetterCase.h"
#include "common/PathText.h"

namespace velbrook {

void CardTargets::UseNumberedFolders(std::int32_t songsPerFolder, const std::vector<std::string>& keptSongs) {
    std::map<int, std::int64_t> songs;
    for (const auto& kept : keptSongs) {
        namesOnCard_.insert(FoldCase(GetFileName(kept)));
        const auto slash = kept.find('\\');
        if (slash != std::string::npos) ++songs[std::stoi(kept.substr(0, slash))];
    }
    filler_.emplace(songsPerFolder, std::move(songs));
}

void CardTargets::KeepFolders(const std::string& sourceFolder) { sourceFolder_ = WithTrailingBackslash(sourceFolder); }

std::vector<std::string> CardTargets::FoldersOf(const std::string& path) const {
    if (!KeepsFolders()) return {};
    auto names = NamesBelow(path, sourceFolder_).value_or(std::vector<std::string>{});
    if (!names.empty()) names.pop_back();
    return names;
}

bool CardTargets::RefusesName(const std::string& path) const {
    if (naming_.safeNames || !windowsNameRules_) return false;
    const auto refused = [&](const std::string& name) {
        return CardName(name, {.safeNames = true, .asciiOnly = naming_.asciiOnly}) != CardName(name, naming_);
    };
    for (const auto& folder : FoldersOf(path)) {
        if (refused(folder)) return true;
    }
    return refused(formats_.CardFileName(GetFileName(path)));
}

std::unordered_set<std::string> CardTargets::CardFolders(const PathStore& found) const {
    std::unordered_set<std::string> folders;
    for (std::size_t index = 0; index < found.Count(); ++index) {
        std::string place;
        for (const auto& folder : FoldersOf(std::string(found.At(index)))) {
            // Appended piece by piece: GCC 12 warns falsely about a literal + std::string in release builds.
            if (!place.empty()) place += '\\';
            place += CardName(folder, naming_);
            folders.insert(FoldCase(place));
        }
    }
    return folders;
}

std::string CardTargets::PlaceOf(const std::string& path, bool asMp3) const {
    std::string place;
    for (const auto& folder : FoldersOf(path)) place += CardName(folder, naming_) + "\\";
    return place + NameOf(path, asMp3);
}

bool CardTargets::NameElsewhereOnCard(const std::string& path) const {
    return filler_ && namesOnCard_.contains(FoldCase(NameOf(path)));
}

std::string CardTargets::NameOf(const std::string& path, bool asMp3) const {
    const std::string name = GetFileName(path);
    return CardName(asMp3 ? Mp3NameOf(name) : formats_.CardFileName(name), naming_);
}

std::string CardTargets::TargetOf(const std::string& path, bool asMp3) const {
    const std::string name = PlaceOf(path, asMp3);
    if (!filler_) return destinationFolder_ + name;
    return destinationFolder_ + NumberedFolderName(filler_->Current()) + "\\" + name;
}

void CardTargets::Added(const std::string& target) {
    if (!filler_) return;
    filler_->Added();
    namesOnCard_.insert(FoldCase(GetFileName(target)));
}

}  // namespace velbrook
