#include "copy_engine/ShuffleCopyRun.h"

#include "common/PathText.h"
#include "common/Wildcard.h"
#include "copy_engine/RunFailure.h"
#include "windows_services/modShutDown.h"
#include "windows_services/modSuspend.h"

namespace velbrook {

namespace {

constexpr const char* kCopyingNew = "Copying non-duplicable file...";
constexpr const char* kCopyingKnown = "Copying duplicable file...";
constexpr const char* kProcessing = "Processing... Wait for a while.";
constexpr const char* kOver = "The process is over.";

enum FinishingAction { kDoNothing = 0, kTerminate = 1, kStandBy = 2, kPowerOff = 3 };

std::string Key(const std::string& text) { return "\\" + text; }

}  // namespace

ShuffleCopyRun::ShuffleCopyRun(EngineContext& context, Capacity& capacity, FileTransfer& transfer, RandomDraw& random)
    : context_(context), capacity_(capacity), transfer_(transfer), random_(random), scan_(context),
      survey_(context, capacity, transfer) {}

bool ShuffleCopyRun::CollectionHasKey(const KeyedList& list, const std::string& key) {
    try {
        return list.HasKey(key);
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::string> ShuffleCopyRun::PrepareExclusions(const std::string& exclusionText,
                                                           const std::string& sourceFolder) {
    std::vector<std::string> patterns;
    if (exclusionText.empty()) return patterns;
    const std::string prefix = WithTrailingBackslash(sourceFolder);
    std::size_t start = 0;
    while (true) {
        const auto end = exclusionText.find('/', start);
        std::string element = TrimSpaces(exclusionText.substr(start, end == std::string::npos ? end : end - start));
        if (!WildcardMatch(element, "?:*")) element = prefix + element;
        patterns.push_back(std::move(element));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return patterns;
}

ShuffleCopyRun::Pools ShuffleCopyRun::FillPools(std::vector<std::string>& vFiles, const KeyedList& oDelFiles) {
    Pools pools;
    for (auto& path : vFiles) {
        const std::string key = Key(path);
        // Paths equal apart from letter case share a key: the first one found is kept.
        if (CollectionHasKey(pools.oAllFiles, key)) continue;
        pools.oNewFiles.Add(path, key);
        pools.oAllFiles.Add(std::move(path), key);
    }
    std::vector<std::string>().swap(vFiles);
    for (std::int64_t position = pools.oNewFiles.Count(); position >= 1; --position) {
        if (CollectionHasKey(oDelFiles, Key(GetFileName(pools.oNewFiles.Item(position))))) {
            pools.oNewFiles.Remove(position);
        }
    }
    return pools;
}

void ShuffleCopyRun::CopyAll() {
    auto& view = context_.view;
    auto& common = context_.common;
    KeyedList oDelFiles;
    std::vector<std::string> vFiles;
    survey_.DeleteAll(oDelFiles);
    if (common.bStop) return;
    scan_.GetFiles(view.SourceFolderText(), vFiles);
    if (common.bStop) return;

    Pools pools = FillPools(vFiles, oDelFiles);
    destinationFolder_ = WithTrailingBackslash(view.DestinationFolderText());
    std::int64_t count = pools.oNewFiles.Count();
    capacity_.ShowFreeSpace();
    vExceptions_ = PrepareExclusions(view.ExclusionText(), view.SourceFolderText());

    while (count > 0) {
        std::int64_t position = 0;
        const auto outcome = DrawOne(pools.oNewFiles, kCopyingNew, position);
        if (outcome == DrawOutcome::Stopped) return;
        if (outcome == DrawOutcome::Full) return Finish();
        pools.oAllFiles.Remove(Key(pools.oNewFiles.Item(position)));
        pools.oNewFiles.Remove(position);
        count = pools.oNewFiles.Count();
        view.Yield();
    }

    count = pools.oAllFiles.Count();
    capacity_.ShowFreeSpace();
    while (count > 0) {
        std::int64_t position = 0;
        const auto outcome = DrawOne(pools.oAllFiles, kCopyingKnown, position);
        if (outcome == DrawOutcome::Stopped) return;
        if (outcome == DrawOutcome::Full) return Finish();
        pools.oAllFiles.Remove(position);
        count = pools.oAllFiles.Count();
        view.Yield();
    }
    view.SetStatus("");
    Finish();
}

ShuffleCopyRun::DrawOutcome ShuffleCopyRun::DrawOne(KeyedList& pool, const char* statusText, std::int64_t& position) {
    auto& view = context_.view;
    if (context_.common.bStop) return DrawOutcome::Stopped;
    random_.Randomize();
    position = RandomDraw::Position(pool.Count(), random_.Rnd());
    const std::string& path = pool.Item(position);
    if (!IsExcluded(path) && capacity_.CanCopy(path)) CopyDrawn(path, statusText);
    view.RepaintStatus();
    view.Yield();
    if (capacity_.GetFreeSpaceMB() == 0) return DrawOutcome::Full;
    view.SetStatus(kProcessing);
    return DrawOutcome::Continue;
}

void ShuffleCopyRun::CopyDrawn(const std::string& path, const char* statusText) {
    auto& view = context_.view;
    view.SetStatus(std::string(statusText) + "\r\n" + path);
    view.RepaintStatus();
    view.Yield();
    try {
        transfer_.CopyOneFile(path, destinationFolder_ + GetFileName(path));
    } catch (const FileError& error) {
        // A vanished source, a name the card refuses or no room after rounding
        // costs this file only; a failing card ends the run.
        if (!error.perFile) throw RunFailure("Copying stopped because the destination disk failed.\r\n" + std::string(error.what()));
    } catch (const ScriptingError&) {
        // The file-system object's route refused this one file.
    }
    capacity_.ShowFreeSpace();
}

bool ShuffleCopyRun::IsExcluded(const std::string& path) const {
    for (const auto& pattern : vExceptions_) {
        if (WildcardMatch(path, pattern)) return true;
    }
    return false;
}

void ShuffleCopyRun::Finish() {
    auto& view = context_.view;
    if (context_.common.bStop) return;
    // Every copied byte is on the card before the user is told or the computer sleeps.
    try {
        context_.api.SyncFileSystem(destinationFolder_);
    } catch (const FileError& error) {
        throw RunFailure("The copied files could not be written to the destination disk.\r\n" + std::string(error.what()));
    }
    switch (view.ActionWhenFinishedIndex()) {
        case kDoNothing:
            view.SetStatus(kOver);
            return;
        case kTerminate:
            view.SaveSettingsAndRelease();
            return view.EndProgram();
        case kStandBy:
            view.HideWindow();
            SuspendSystem(context_.power);
            view.SaveSettingsAndRelease();
            return view.EndProgram();
        case kPowerOff:
            view.HideWindow();
            ShutDownSystem(context_.power);
            view.SaveSettingsAndRelease();
            return view.EndProgram();
        default:
            return;
    }
}

}  // namespace velbrook
