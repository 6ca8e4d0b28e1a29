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

bool CardTargets::RefusesName(const std::string& path) const {
    if (naming_.safeNames || !windowsNameRules_) return false;
    const std::string name = formats_.CardFileName(GetFileName(path));
    return CardName(name, {.safeNames = true, .asciiOnly = naming_.asciiOnly}) != CardName(name, naming_);
}

bool CardTargets::NameElsewhereOnCard(const std::string& path) const {
    return filler_ && namesOnCard_.contains(FoldCase(NameOf(path)));
}

std::string CardTargets::NameOf(const std::string& path, bool asMp3) const {
    const std::string name = GetFileName(path);
    return CardName(asMp3 ? Mp3NameOf(name) : formats_.CardFileName(name), naming_);
}

std::string CardTargets::TargetOf(const std::string& path, bool asMp3) const {
    const std::string name = NameOf(path, asMp3);
    if (!filler_) return destinationFolder_ + name;
    return destinationFolder_ + NumberedFolderName(filler_->Current()) + "\\" + name;
}

void CardTargets::Added(const std::string& target) {
    if (!filler_) return;
    filler_->Added();
    namesOnCard_.insert(FoldCase(GetFileName(target)));
}

}  // namespace velbrook
