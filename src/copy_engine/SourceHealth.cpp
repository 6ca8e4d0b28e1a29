#include "copy_engine/SourceHealth.h"

#include <cerrno>

namespace velbrook {

namespace {

// Read errors on this many source files in a row mean the source disk is failing, not the files.
constexpr int kReadErrorLimit = 3;

// Errors that say the source's disk itself is gone, whatever file was asked for.
bool MeansSourceDiskGone(int error) {
    if (error == ENOTCONN || error == ENODEV || error == ENXIO) return true;
#ifdef ESTALE
    if (error == ESTALE) return true;
#endif
    return false;
}

}  // namespace

bool SourceHealth::SourceFailed(int error, bool sourceStillThere) {
    if (MeansSourceDiskGone(error) || !sourceStillThere) return true;
    if (error != EIO) {
        readErrorsInARow_ = 0;
        return false;
    }
    return ++readErrorsInARow_ >= kReadErrorLimit;
}

}  // namespace velbrook
