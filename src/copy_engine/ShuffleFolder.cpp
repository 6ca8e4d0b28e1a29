#include "copy_engine/ShuffleFolder.h"

#include <algorithm>

#include "common/PathText.h"
#include "platform/FileError.h"

namespace velbrook {

namespace {

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::any_of(names, [&](const std::string& held) { return EqualsIgnoringCase(held, name); });
}

void MoveBack(DestinationHold& card, const std::string& from, const std::string& to, std::vector<std::string>& left) {
    try {
        card.PutInPlace(from, to);
    } catch (const FileError& error) {
        if (!error.OnlyThisFile()) throw;
        left.push_back(from);
    }
}

}  // namespace

std::vector<std::string> PutBackShuffledSongs(DestinationHold& card, const std::string& folder,
                                              const FolderListing& top) {
    std::vector<std::string> left;
    for (const auto& name : top.folders) {
        if (!EqualsIgnoringCase(name, kShuffleFolder)) continue;
        const std::string hidden = folder + name + "\\";
        const FolderListing inside = card.ListFolder(folder + name);
        for (const auto& file : inside.files) MoveBack(card, hidden + file, folder + file, left);
        for (const auto& sub : inside.folders) {
            // A folder of that name in the destination: its songs were out; else the whole album folder was.
            if (!Holds(top.folders, sub)) {
                MoveBack(card, hidden + sub, folder + sub, left);
                continue;
            }
            const std::string mirror = hidden + sub + "\\";
            for (const auto& file : card.ListFolder(hidden + sub).files) {
                MoveBack(card, mirror + file, folder + sub + "\\" + file, left);
            }
            card.RemoveEmptyFolder(hidden + sub);
        }
        card.RemoveEmptyFolder(folder + name);
    }
    return left;
}

}  // namespace velbrook
