#pragma once

#include <string>
#include <string_view>

#include "platform/Converter.h"

namespace velbrook {

// The picture as a baseline JPEG within the limits: a JPEG that already fits
// is kept byte for byte; any other is decoded, scaled down (never up) to the
// largest side and encoded at the best quality within the kilobytes. Empty
// when the picture cannot be decoded or no picture is wanted (side 0).
std::string FitCoverArt(std::string_view picture, const ArtLimits& limits);

// The picture is a baseline JPEG within the limits already: fitting keeps it as it is.
bool CoverArtFits(std::string_view picture, const ArtLimits& limits);

}  // namespace velbrook
