#include "copy_engine/SourceHealth.h"

namespace velbrook {

namespace {

// Read errors on this many source files in a row mean the source disk is failing, not the files.
constexpr int kReadErrorLimit = 3;

}  // namespace

bool SourceHealth::SourceFailed(const FileError& error, bool sourceStillThere) {
    if (error.scope == FailureScope::SourceDisk || !sourceStillThere) return true;
    if (error.cause != FailureCause::ReadError) {
        readErrorsInARow_ = 0;
        return false;
    }
    return ++readErrorsInARow_ >= kReadErrorLimit;
}

}  // namespace velbrook
