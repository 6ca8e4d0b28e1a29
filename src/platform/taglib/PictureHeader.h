#pragma once

#include <cstddef>
#include <span>

#include "platform/TagReader.h"

namespace velbrook {

// The kind, the size in pixels and, for a JPEG, whether it is progressive, of
// a picture's bytes, from its header: a PNG's IHDR, a JPEG's start-of-frame
// marker. What cannot be told stays 0 (or Other).
PictureFacts PictureHeader(std::span<const std::byte> bytes);

}  // namespace velbrook
