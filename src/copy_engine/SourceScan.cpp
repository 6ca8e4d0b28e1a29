/*
 * Walks the source tree by recursion and adds the path of each song it meets to the caller's
 * store. GetFiles resets the state of the previous scan, opens the top folder and hands it to
 * ScanFolder, which calls itself for sub-folders. A raised stop ends the walk quietly, and what
 * was found up to then stays in the store.
 */
#include "copy_engine/SourceScan.h"

#include "common/PathText.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/RunFailure.h"

namespace velbrook {

namespace {

constexpr const char* kUnreadable = "The source folder cannot be read.";

}  // namespace

void SourceScan::GetFiles(const std::string& folder, const SongFormats& formats, bool skipCompanions,
                          PathStore& found) {
    formats_ = formats;
    skipCompanions_ = skipCompanions;
    // This must be empty before the walk: ScanFolder knows the top folder by it.
    entered_.clear();
    unnamable_.clear();
    auto& view = context_.view;
    view.Yield();
    if (context_.stop.raised) return;
    std::unique_ptr<Folder> top;
    try {
        top = context_.fso.GetFolder(WithTrailingBackslash(folder));
    } catch (const ScriptingError& error) {
        throw RunFailure(std::string(kUnreadable) + "\r\n" + error.what());
    }
    top_ = top->Identity();
    ScanFolder(*top, folder, found);
}

void SourceScan::ScanFolder(const Folder& folder, const std::string& text, PathStore& found) {
    auto& view = context_.view;
    // Read before the insert below, which would make the top look like a sub-folder.
    const bool isTop = entered_.empty();
    if (!isTop) {
        view.Yield();
        if (context_.stop.raised) return;
    }
    view.SearchingFolder(text);
    // A folder whose identity is already in the set was reached by another way; returning here
    // keeps a link to a parent from recursing without end.
    if (!entered_.insert(folder.Identity()).second) return;

    FolderListing listing;
    try {
        listing = folder.List();
    } catch (const ScriptingError& error) {
        if (isTop) throw RunFailure(std::string(kUnreadable) + "\r\n" + error.what());
        return;
    }
    // `text` may come with or without its backslash; "D:\Music" and the name "Jazz" give
    // "D:\Music\Jazz" for the sub-folder.
    const std::string prefix = WithTrailingBackslash(text);
    for (const auto& name : listing.folders) {
        view.Yield();
        if (context_.stop.raised) return;
        std::unique_ptr<Folder> sub;
        try {
            sub = folder.SubFolder(name);
        } catch (const ScriptingError&) {
            continue;  // a sub-folder that cannot be opened is passed over, as one that cannot be listed
        }
        ScanFolder(*sub, prefix + name, found);
    }
    for (const auto& name : listing.unnamable) {
        if (IsSongName(name, formats_, skipCompanions_)) unnamable_.push_back(prefix + name);
    }
    for (const auto& name : listing.files) {
        if (context_.stop.raised) return;
        if (IsSongName(name, formats_, skipCompanions_)) {
            found.Add(prefix, name);
            view.RepaintStatus();
        }
    }
}

}  // namespace velbrook
