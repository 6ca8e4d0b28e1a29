#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SongFacts.h"

namespace velbrook {

// The stars of a rating as taggers write it; SongFacts::kUnrated for none.
// POPM's 0 to 255, whichever player's steps (1/64/128/196/255, or 51/102/...);
// 0 is no rating there.
std::int32_t StarsOfPopularimeter(std::int32_t value);
// FMPS_Rating, from 0.0 to 1.0.
std::int32_t StarsOfFmps(std::string_view text);
// Vorbis comments' RATING and MP4's rate: 0 to 100, or 0 to 5 where no value exceeds 5.
std::int32_t StarsOfRating(std::string_view text);

// The facts of the song at a host path; empty ones when TagLib cannot read it.
SongFacts ReadSongFacts(const std::string& hostPath);

}  // namespace velbrook
