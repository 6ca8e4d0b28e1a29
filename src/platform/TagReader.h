#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ByteFile.h"

namespace velbrook {

// A song's cover art as a player meets it.
struct PictureFacts {
    enum class Kind { Jpeg, Png, Other };
    Kind kind = Kind::Other;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t bytes = 0;
    // A JPEG whose scans are progressive, which some players do not decode.
    bool progressive = false;
};

// What an MP3's ID3v2 tag is made of, as far as players tell it apart.
struct Mp3TagFacts {
    // The tag's major version: 3 for ID3v2.3, 4 for ID3v2.4; 0 for no ID3v2 tag.
    std::int32_t version = 0;
    // Text frames written in UTF-16 or UTF-8 whose text ISO-8859-1 would hold.
    std::int32_t wideTextsThatFitLatin1 = 0;
    // The front cover, else the first picture; none without a picture.
    std::optional<PictureFacts> cover;
};

// Reads songs' tags with a library made for it.
class TagReader {
public:
    virtual ~TagReader() = default;
    // The MP3's tag, read through `file`; none when the file is no MP3 the
    // library can parse.
    virtual std::optional<Mp3TagFacts> ReadMp3Tag(ByteFile& file) = 0;
};

}  // namespace velbrook
