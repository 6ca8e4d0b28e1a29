#include "copy_engine/CardNames.h"

#include "common/LetterCase.h"

namespace velbrook {

namespace {

// The folder part of a path text, without its backslash, and the name after it.
std::pair<std::string, std::string> Split(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return {{}, path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::string CardNames::Key(std::string_view text) const { return foldsCase_ ? FoldCase(text) : std::string(text); }

CardNames::Names* CardNames::Listed(const std::string& folder) {
    const std::string key = Key(folder);
    if (const auto found = folders_.find(key); found != folders_.end()) return &found->second;
    FolderListing listing;
    try {
        listing = hold_.ListFolder(folder);
    } catch (const std::exception&) {
        // Not there yet, or not the card's own: asked again once the run made it.
        return nullptr;
    }
    Names names;
    names.reserve(listing.files.size());
    for (const auto& file : listing.files) names.insert(Key(file));
    return &folders_.emplace(key, std::move(names)).first->second;
}

bool CardNames::Holds(const std::string& path) {
    const auto [folder, name] = Split(path);
    const Names* names = Listed(folder);
    return names && names->contains(Key(name));
}

void CardNames::Placed(const std::string& path) {
    const auto [folder, name] = Split(path);
    if (Names* names = Listed(folder)) {
        names->insert(Key(name));
        return;
    }
    // A folder that cannot be listed even now holds, as far as the run knows, what it put there.
    folders_[Key(folder)].insert(Key(name));
}

}  // namespace velbrook
