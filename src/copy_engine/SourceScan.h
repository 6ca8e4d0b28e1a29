#pragma once

#include <set>
#include <string>
#include <vector>

#include "copy_engine/EngineContext.h"

namespace velbrook {

// Lists the music files of the source tree, depth first: each sub-folder
// complete, in listed order, before the folder's own files.
class SourceScan {
public:
    explicit SourceScan(EngineContext& context) : context_(context) {}

    // Throws RunFailure when the source folder itself cannot be read; a
    // sub-folder that cannot be listed is skipped.
    void GetFiles(const std::string& sFolder, std::vector<std::string>& vFiles);
    // The source folder as the last scan found it, to tell later whether its disk is still there.
    const FolderId& TopFolder() const { return top_; }

private:
    void ScanFolder(const std::string& sFolder, std::vector<std::string>& vFiles, bool top);

    EngineContext& context_;
    // Folders already entered, so that a link back into the tree is not followed again.
    std::set<FolderId> entered_;
    FolderId top_;
};

}  // namespace velbrook
