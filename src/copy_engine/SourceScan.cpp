#include "copy_engine/SourceScan.h"

#include "common/PathText.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/RunFailure.h"

namespace velbrook {

namespace {

constexpr const char* kSearching = "Searching for mp3 files and wma files in the source folder.";

}  // namespace

void SourceScan::GetFiles(const std::string& sFolder, std::vector<std::string>& vFiles) {
    entered_.clear();
    ScanFolder(sFolder, vFiles, true);
}

void SourceScan::ScanFolder(const std::string& sFolder, std::vector<std::string>& vFiles, bool top) {
    auto& view = context_.view;
    view.Yield();
    if (context_.common.bStop) return;
    view.SetStatus(std::string(kSearching) + "\r\n" + sFolder);
    const std::string folder = WithTrailingBackslash(sFolder);

    std::vector<FsItem> subFolders;
    try {
        const auto listed = context_.Fso().GetFolder(folder);
        if (top) top_ = listed->Identity();
        if (!entered_.insert(listed->Identity()).second) return;
        subFolders = listed->SubFolders();
    } catch (const ScriptingError& error) {
        if (top) throw RunFailure("The source folder cannot be read.\r\n" + std::string(error.what()));
        return;
    }
    for (const auto& sub : subFolders) {
        view.Yield();
        if (context_.common.bStop) return;
        ScanFolder(sub.Path, vFiles, false);
    }

    std::vector<FsItem> files;
    try {
        files = context_.Fso().GetFolder(folder)->Files();
    } catch (const ScriptingError& error) {
        if (top) throw RunFailure("The source folder cannot be read.\r\n" + std::string(error.what()));
        return;
    }
    for (auto& file : files) {
        if (context_.common.bStop) return;
        if (IsMusicPath(file.Path)) {
            vFiles.push_back(std::move(file.Path));
            view.RepaintStatus();
        }
    }
}

}  // namespace velbrook
