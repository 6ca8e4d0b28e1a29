#pragma once

#include "platform/TagReader.h"

namespace velbrook {

// Tags read with TagLib, through the program's own file access.
class TaglibTagReader : public TagReader {
public:
    std::optional<Mp3TagFacts> ReadMp3Tag(ByteFile& file) override;
};

}  // namespace velbrook
