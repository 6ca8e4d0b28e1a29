#pragma once

#include "platform/FileError.h"

namespace velbrook {

// Tells a song that could not be read from a source that failed: one song
// that vanished or cannot be read is skipped, but a source disk that is gone,
// or read errors on several songs in a row, end the run.
class SourceHealth {
public:
    // True when the failure of one song's source means the source itself
    // failed; `sourceStillThere` is whether the source folder is still on its disk.
    bool SourceFailed(const FileError& error, bool sourceStillThere);
    // A song was read whole.
    void SongRead() { readErrorsInARow_ = 0; }

private:
    int readErrorsInARow_ = 0;
};

}  // namespace velbrook
