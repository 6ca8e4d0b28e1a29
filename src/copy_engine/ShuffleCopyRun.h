#pragma once

#include <string>
#include <vector>

#include "common/KeyedList.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/DestinationSurvey.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/SourceScan.h"

namespace velbrook {

// One whole run: survey the destination, scan the source, then draw files at
// random, new names first, until the pools are used up or the disk is full,
// and finish with the chosen action.
class ShuffleCopyRun {
public:
    ShuffleCopyRun(EngineContext& context, Capacity& capacity, FileTransfer& transfer, RandomDraw& random);

    // Throws RunFailure when the run itself fails; no finishing action follows then.
    void CopyAll();

    static bool CollectionHasKey(const KeyedList& list, const std::string& key);
    // The prepared exclusion patterns for an exclusion text and source folder.
    static std::vector<std::string> PrepareExclusions(const std::string& exclusionText, const std::string& sourceFolder);

private:
    enum class DrawOutcome { Continue, Full, Stopped };

    struct Pools {
        KeyedList oNewFiles;
        KeyedList oAllFiles;
    };

    // Takes the found paths over; vFiles is left empty.
    static Pools FillPools(std::vector<std::string>& vFiles, const KeyedList& oDelFiles);
    DrawOutcome DrawOne(KeyedList& pool, const char* statusText, std::int64_t& position);
    void CopyDrawn(const std::string& path, const char* statusText);
    bool IsExcluded(const std::string& path) const;
    void Finish();

    EngineContext& context_;
    Capacity& capacity_;
    FileTransfer& transfer_;
    RandomDraw& random_;
    SourceScan scan_;
    DestinationSurvey survey_;
    std::string destinationFolder_;
    std::vector<std::string> vExceptions_;
};

}  // namespace velbrook
