#pragma once

#include <string>

#include "copy_engine/RunOptions.h"
#include "settings/Settings.h"

namespace velbrook {

// The Options dialog's choices, each as the numbered setting its row of the
// option table names: "1"/"0" for a switch, a decimal number for a count, a
// comma list for the formats copied ("mp3,wma"). A value that cannot be
// read, or is no such text, gives its default.
RunOptions ReadRunOptions(Settings& settings);
// Why a stored count cannot be used: a number outside the Options dialog's
// range for the songs per folder (value 8) or the room kept free (value 10),
// where the caller takes it from the store; empty when both are fine.
std::string StoredCountOutOfRange(Settings& settings, bool songsPerFolderStored = true, bool keepFreeStored = true);
// Passes a failure on to the caller.
void WriteRunOptions(Settings& settings, const RunOptions& options);

}  // namespace velbrook
