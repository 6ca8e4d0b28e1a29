#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/PathStore.h"
#include "platform/Converter.h"

namespace velbrook {

// The order an album's songs are written in, which players that play a
// folder in its directory order keep: by the disc and track tags where a
// song has a track tag, else by the number its name starts with; songs
// without either come last; ties and the rest go by name.
// `tagOf` reads a song's tags (all zero where it has none or cannot be read).
// `songs` are path indices of `found`.
std::vector<std::uint32_t> InTrackOrder(const std::vector<std::uint32_t>& songs, const PathStore& found,
                                        const std::function<TrackTag(const std::string&)>& tagOf);

}  // namespace velbrook
