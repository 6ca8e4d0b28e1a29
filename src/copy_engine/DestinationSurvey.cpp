#include "copy_engine/DestinationSurvey.h"

#include <unordered_set>

#include "common/PathText.h"
#include "common/Wildcard.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/RunFailure.h"

namespace velbrook {

namespace {

constexpr const char* kDeleting = "Deleting mp3 files and wma files in the destination folder.";
constexpr const char* kDeletingFile = "転送先ファイルのmp3,wmaファイルを削除中";

}  // namespace

std::vector<FsItem> DestinationSurvey::ListDestination(const std::string& folder) {
    try {
        return context_.fso.GetFolder(folder)->Files();
    } catch (const ScriptingError& error) {
        throw RunFailure("The destination folder cannot be read.\r\n" + std::string(error.what()));
    }
}

void DestinationSurvey::DeleteAll(KeyedList& destinationNames) {
    auto& view = context_.view;
    view.SetStatus(kDeleting);
    const std::string folder = WithTrailingBackslash(view.DestinationFolderText());
    capacity_.ShowFreeSpace();

    const bool skipCompanions = view.Options().skipCompanions;
    std::vector<std::string> found;
    std::unordered_set<std::string> companions;
    for (auto& file : ListDestination(folder)) {
        if (skipCompanions && IsCompanionName(GetFileName(file.Path))) {
            companions.insert(std::move(file.Path));
        } else if (IsMusicPath(file.Path)) {
            found.push_back(std::move(file.Path));
        } else if (WildcardMatch(GetFileName(file.Path), kTemporaryCopyPattern)) {
            // Left by a run that was killed while it copied.
            transfer_.DeleteFileQuiet(file.Path);
        }
    }

    if (view.ProcessOnMemoryIndex() == 0) {
        for (const auto& path : found) {
            view.SetStatus(std::string(kDeletingFile) + "\r\n" + path);
            transfer_.DeleteFileWithRetry(path);
            // A deleted song's companion goes with it; others stay.
            const std::string companion = folder + CompanionName(GetFileName(path));
            if (companions.contains(companion)) {
                transfer_.DeleteFileWithRetry(companion);
            }
            capacity_.ShowFreeSpace();
        }
        capacity_.ShowFreeSpace();
    }
    view.SetStatus("");

    for (const auto& path : found) {
        const std::string name = GetFileName(path);
        // On a file system that tells letter case apart two names may share a key: the first is kept.
        if (!destinationNames.HasKey(NameKey(name))) destinationNames.Add(name, NameKey(name));
    }
}

}  // namespace velbrook
