#pragma once

#include "common/KeyedList.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/FileTransfer.h"

namespace velbrook {

// Lists the music files directly in the destination folder, deletes them when
// the user chose so, and records their names for the draw.
class DestinationSurvey {
public:
    DestinationSurvey(EngineContext& context, Capacity& capacity, FileTransfer& transfer)
        : context_(context), capacity_(capacity), transfer_(transfer) {}

    // Throws RunFailure when the destination folder cannot be listed.
    void DeleteAll(KeyedList& destinationNames);

private:
    std::vector<FsItem> ListDestination(const std::string& folder);

    EngineContext& context_;
    Capacity& capacity_;
    FileTransfer& transfer_;
};

}  // namespace velbrook
