#pragma once

#include <string>
#include <string_view>

#include "copy_engine/SongFormats.h"

namespace velbrook {

// True for a macOS companion ("._song.mp3"): a few bytes of metadata, not music.
bool IsCompanionName(std::string_view name);
// The companion's name for a song's name.
std::string CompanionName(std::string_view name);
// A song as the run takes it: of a format it takes, and no companion when companions are skipped.
bool IsSongName(std::string_view name, const SongFormats& formats, bool skipCompanions);

// The key under which a song's name is kept in the run's keyed lists: "\\" and the name.
std::string NameKey(std::string_view name);

}  // namespace velbrook
