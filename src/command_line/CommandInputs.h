#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "copy_engine/RandomDraw.h"
#include "platform/HostServices.h"

namespace velbrook {

class Settings;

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

// Keeps the run's report through `save`; one that cannot be kept is said on
// `progress`, and the run's own exit code stands.
void KeepReport(const std::function<void()>& save, std::FILE* progress);

// Runs a command with the stored settings open and returns its exit code.
// What stops it is said on `progress`: a Refused exits 2, any other error 1.
int RunWithSettings(HostServices& host, std::FILE* progress, const std::function<int(Settings&)>& command);

}  // namespace velbrook
