#pragma once

#include <string>

#include "platform/WindowsApi.h"

namespace velbrook {

// The key of a destination folder in the copy history: the card's identity
// and the folder's path below the card's root, letter case folded; empty when
// the card has no identity.
std::string CopyHistoryKey(const std::string& volumeIdentity, const std::string& destinationFolder);
// The key of a destination folder, with the identity of the card that holds it now.
std::string CopyHistoryKeyOf(WindowsApi& api, const std::string& destinationFolder);

}  // namespace velbrook
