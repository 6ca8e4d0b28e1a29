/*
 * Holds what the commands share: turning a given folder into the program's path text, choosing the
 * random draw, catching interrupts, and running a command with the settings open. Errors travel as
 * exceptions up to RunWithSettings, which prints them and picks the exit code.
 */
#include "command_line/CommandInputs.h"

#include <csignal>

#include "command_line/FillCommand.h"
#include "command_line/TerminalView.h"
#include "settings/Settings.h"

namespace velbrook {

namespace {

// Sets a flag and nothing more, since little else is allowed in a signal handler.
void Interrupted(int) { gInterrupted = 1; }

}  // namespace

std::string FolderText(const std::string& given, HostServices& host) {
    if (given.empty()) return given;
    // A colon in second place, as in "E:\Music", marks a drive-letter text; anything else is
    // looked up as a host path, and without a path map it is refused.
    if (given.size() >= 2 && given[1] == ':') return host.api.NormalizePathText(given);
    if (const auto text = host.paths ? host.paths->ToText(given) : std::nullopt) return *text;
    throw Refused("No drive holds the folder " + given + ".");
}

RandomDraw DrawFor(std::optional<std::uint64_t> seed) {
    // A seeded draw is not stirred by the clock before each draw.
    if (seed) return RandomDraw([] { return std::int64_t{0}; }, *seed);
    return RandomDraw::FromSystem();
}

void CatchInterrupts() {
    std::signal(SIGINT, Interrupted);
    std::signal(SIGTERM, Interrupted);
#ifdef SIGPIPE
    // A reader that stops reading ends the output, never the run's flush and report.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int RunWithSettings(HostServices& host, std::FILE* progress, const std::function<int(Settings&)>& command) {
    Settings settings(host.factory);
    if (!settings.CreateShellObject()) {
        std::fprintf(progress, "velbrook: the settings cannot be read.\n");
        return kExitFailed;
    }
    // Refused is itself a std::exception, so its handler has to stand first; otherwise a refusal
    // would exit with 1 instead of 2.
    try {
        return command(settings);
    } catch (const Refused& refused) {
        std::fprintf(progress, "velbrook: %s\n", refused.what());
        return kExitRefused;
    } catch (const std::exception& error) {
        std::fprintf(progress, "velbrook: %s\n", error.what());
        return kExitFailed;
    }
}

void KeepReport(const std::function<void()>& save, std::FILE* progress) {
    try {
        save();
    } catch (const std::exception& error) {
        std::fprintf(progress, "velbrook: The run's report could not be kept.\n%s\n", error.what());
    }
}

}  // namespace velbrook
