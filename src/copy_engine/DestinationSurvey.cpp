#include "copy_engine/DestinationSurvey.h"

#include "common/PathText.h"
#include "common/Wildcard.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/NumberedFolders.h"
#include "copy_engine/RunFailure.h"

namespace velbrook {

namespace {

constexpr const char* kDeleting = "Deleting mp3 files and wma files in the destination folder.";
constexpr const char* kDeletingFile = "転送先ファイルのmp3,wmaファイルを削除中";
constexpr const char* kUnreadable = "The destination folder cannot be read.\r\n";

}  // namespace

std::vector<FsItem> DestinationSurvey::ListDestination(const std::string& folder) const {
    try {
        return context_.fso.GetFolder(folder)->Files();
    } catch (const ScriptingError& error) {
        throw RunFailure(kUnreadable + std::string(error.what()));
    }
}

std::vector<std::string> DestinationSurvey::NumberedFolders() const {
    std::vector<FsItem> subFolders;
    try {
        subFolders = context_.fso.GetFolder(context_.view.DestinationFolderText())->SubFolders();
    } catch (const ScriptingError& error) {
        throw RunFailure(kUnreadable + std::string(error.what()));
    }
    std::vector<std::string> numbered;
    for (auto& sub : subFolders) {
        if (IsNumberedFolderName(GetFileName(sub.Path))) numbered.push_back(std::move(sub.Path));
    }
    return numbered;
}

void DestinationSurvey::SurveyFolder(const std::string& folder, bool skipCompanions, Found& found) {
    for (auto& file : ListDestination(folder)) {
        if (skipCompanions && IsCompanionName(GetFileName(file.Path))) {
            found.companions.insert(std::move(file.Path));
        } else if (IsMusicPath(file.Path)) {
            found.songs.push_back(std::move(file.Path));
        } else if (WildcardMatch(GetFileName(file.Path), kTemporaryCopyPattern)) {
            // Left by a run that was killed while it copied.
            transfer_.DeleteFileQuiet(file.Path);
        }
    }
}

void DestinationSurvey::DeleteSongs(const std::string& folder, const Found& found) {
    auto& view = context_.view;
    for (const auto& path : found.songs) {
        view.SetStatus(std::string(kDeletingFile) + "\r\n" + path);
        transfer_.DeleteFileWithRetry(path);
        view.SongDeleted(path);
        // A deleted song's companion goes with it; others stay.
        const std::string companion =
            path.substr(0, path.size() - GetFileName(path).size()) + CompanionName(GetFileName(path));
        if (found.companions.contains(companion)) transfer_.DeleteFileWithRetry(companion);
        capacity_.ShowFreeSpace();
    }
    // Numbered folders that held only songs go too.
    for (const auto& name : found.numberedFolders) context_.fso.DeleteEmptyFolder(folder + name);
    capacity_.ShowFreeSpace();
}

void DestinationSurvey::DeleteAll(KeyedList& destinationNames) {
    auto& view = context_.view;
    view.SetStatus(kDeleting);
    const std::string folder = WithTrailingBackslash(view.DestinationFolderText());
    capacity_.ShowFreeSpace();
    kept_.clear();

    const RunOptions options = view.Options();
    Found found;
    SurveyFolder(folder, options.skipCompanions, found);
    if (options.songsPerFolder > 0) {
        for (const auto& numbered : NumberedFolders()) {
            found.numberedFolders.push_back(GetFileName(numbered));
            SurveyFolder(numbered + "\\", options.skipCompanions, found);
        }
    }

    if (view.ProcessOnMemoryIndex() == 0) {
        DeleteSongs(folder, found);
    } else {
        for (const auto& path : found.songs) kept_.push_back(path.substr(folder.size()));
    }
    view.SetStatus("");

    for (const auto& path : found.songs) {
        const std::string name = GetFileName(path);
        // On a file system that tells letter case apart two names may share a key: the first is kept.
        if (!destinationNames.HasKey(NameKey(name))) destinationNames.Add(name, NameKey(name));
    }
}

}  // namespace velbrook
