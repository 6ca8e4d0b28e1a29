#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Converter.h"
#include "platform/WindowsApi.h"

namespace velbrook {

// Compares copies read back from the card with their songs. Its buffers
// serve one song after another: fresh ones for every song cost more than
// the comparison where the card is fast.
class CopyComparer {
public:
    explicit CopyComparer(WindowsApi& api) : api_(api) {}

    // True when `copy`, read from its start, holds exactly the bytes of the
    // file `source`; with `tag`, that tag and then the source's bytes from
    // the tag's audioStart. Throws FileError when either cannot be read.
    bool HoldsTheSameBytes(ByteFile& copy, const std::string& source, const CardTag* tag = nullptr);

private:
    WindowsApi& api_;
    std::vector<std::byte> wanted_;
    std::vector<std::byte> found_;
};

}  // namespace velbrook
