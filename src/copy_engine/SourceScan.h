#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/PathStore.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/SongFormats.h"

namespace velbrook {

// Lists the music files of the source tree, depth first: each sub-folder
// complete, in listed order, before the folder's own files. Each folder is
// read once and reached from its parent's descriptor; its file names wait
// until its sub-folders are done.
class SourceScan {
public:
    explicit SourceScan(EngineContext& context) : context_(context) {}

    // Throws RunFailure when the source folder itself cannot be read; a
    // sub-folder that cannot be listed is skipped. With `skipCompanions`,
    // "._" files are no songs.
    void GetFiles(const std::string& folder, const SongFormats& formats, bool skipCompanions, PathStore& found);
    // The source folder as the last scan found it, to tell later whether its disk is still there.
    const FolderId& TopFolder() const { return top_; }
    // Songs of the last scan whose names hold a backslash: no path text can name them.
    const std::vector<std::string>& Unnamable() const { return unnamable_; }

private:
    void ScanFolder(const Folder& folder, const std::string& text, PathStore& found);

    EngineContext& context_;
    // Folders already entered, so that a link back into the tree is not followed again.
    std::set<FolderId> entered_;
    FolderId top_;
    SongFormats formats_;
    bool skipCompanions_ = false;
    std::vector<std::string> unnamable_;
};

}  // namespace velbrook
