#pragma once

#include <optional>
#include <string>

#include "platform/taglib/GainTags.h"
#include "platform/taglib/SongTags.h"

namespace velbrook {

// The tags as an ID3v2.3 tag that old players read: each text in ISO-8859-1
// where it fits, in UTF-16 with a byte-order mark where it does not; the
// cover (a JPEG already fit for the player) as the front cover with no
// description; the gains, where given, in ReplayGain's TXXX frames. Empty
// when there is nothing to carry.
std::string RenderId3v23(const SongTags& tags, const std::optional<GainTags>& gains = std::nullopt);

}  // namespace velbrook
