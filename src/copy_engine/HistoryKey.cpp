/*
 * Builds the history key of a destination folder from the card's identity and the folder's path,
 * leaving out the drive letter the card happens to have.
 */
#include "copy_engine/HistoryKey.h"

#include "common/LetterCase.h"
#include "common/PathText.h"

namespace velbrook {

std::string CopyHistoryKey(const std::string& volumeIdentity, const std::string& destinationFolder) {
    if (volumeIdentity.empty() || destinationFolder.size() < 2) return {};
    // Cuts the drive, so "E:\Music\" and "F:\music" end as the same folded text.
    std::string below = destinationFolder.substr(2);
    while (!below.empty() && below.front() == '\\') below.erase(below.begin());
    while (!below.empty() && below.back() == '\\') below.pop_back();
    return volumeIdentity + "|" + FoldCase(below);
}

std::string CopyHistoryKeyOf(WindowsApi& api, const std::string& destinationFolder) {
    if (destinationFolder.size() < 2) return {};
    return CopyHistoryKey(api.VolumeIdentity(DriveRoot(destinationFolder)), destinationFolder);
}

}  // namespace velbrook
