#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "copy_engine/RandomDraw.h"
#include "platform/HostServices.h"

namespace velbrook {

// A command the program will not run as given; the text says why (exit 2).
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A host path ("/media/CARD/Music") or a drive-letter text, as the program's
// text. Throws Refused when no drive holds the folder.
std::string FolderText(const std::string& given, HostServices& host);

// The draw of a command: repeatable with a seed.
RandomDraw DrawFor(std::optional<std::uint64_t> seed);

// Ctrl-C and SIGTERM become a Stop at the run's next yield.
void CatchInterrupts();

}  // namespace velbrook
