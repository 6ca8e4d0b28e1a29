/*
 * Runs the check command: it settles the destination and the player, has CheckCard read the card
 * and turns the outcome into text or JSON lines and an exit code. The work happens inside
 * RunWithSettings, which supplies the open settings and maps exceptions to exit codes, so the code
 * here throws Refused for a destination it will not take. Options given on the command line
 * override the stored ones for this run alone; nothing is written back.
 */
#include "command_line/CheckCommand.h"

#include "command_line/CommandInputs.h"
#include "command_line/FillCommand.h"
#include "command_line/JsonText.h"
#include "copy_engine/CardCheck.h"
#include "settings/OptionTable.h"
#include "settings/Settings.h"
#include "settings/StoredRunOptions.h"

namespace velbrook {

namespace {

// A folder given on the command line wins over the stored one. An empty text from either ends in
// Refused, so the caller never gets an empty destination.
std::string DestinationOf(const CheckCommandRequest& request, Settings& settings, HostServices& host) {
    const std::string destination =
        request.destination ? FolderText(*request.destination, host)
                            : host.api.NormalizePathText(settings.ReadSetting(kDestinationFolderSetting, ""));
    if (destination.empty()) {
        throw Refused("No destination folder is stored; give --destination or pick one in the window.");
    }
    return destination;
}

// Writes one JSON object per line: first the problems, then a single "checked" summary, which is
// printed after a failure too.
void PrintEvents(const CardCheckOutcome& outcome, const PathMap* paths, std::FILE* results) {
    bool lossy = false;
    const auto path = [&](const std::string& text) { return JsonString(HostPathOf(paths, text), lossy); };
    for (const auto& problem : outcome.problems) {
        const std::string message = outcome.failure.empty() ? "" : ",\"message\":" + JsonString(outcome.failure, lossy);
        std::fprintf(results, "{\"event\":\"problem\",\"folder\":%s,\"name\":%s,\"problem\":%s}\n",
                     path(problem.folder).c_str(), JsonString(problem.name, lossy).c_str(),
                     JsonString(problem.text, lossy).c_str());
    }
    // Carries its own leading comma because it is appended after the last number: a failure "x"
    // gives "problems":0,"message":"x"}, and no failure leaves the key out.
    const std::string message = outcome.failure.empty() ? "" : ",\"message\":" + JsonString(outcome.failure, lossy);
    std::fprintf(results,
                 "{\"event\":\"checked\",\"destination\":%s,\"file_system\":%s,\"folders\":%lld,\"songs\":%lld,"
                 "\"other_files\":%lld,\"playlists\":%lld,\"problems\":%zu%s}\n",
                 path(outcome.destination).c_str(), JsonString(outcome.fileSystem, lossy).c_str(),
                 static_cast<long long>(outcome.folders), static_cast<long long>(outcome.songs),
                 static_cast<long long>(outcome.otherFiles), static_cast<long long>(outcome.playlists),
                 outcome.problems.size(), message.c_str());
}

}  // namespace

int RunCheck(const CheckCommandRequest& request, HostServices host, std::FILE* results, std::FILE* progress) {
    // The lambda may capture the parameters by reference because RunWithSettings calls it before
    // returning.
    return RunWithSettings(host, progress, [&](Settings& settings) {
        const std::string destination = DestinationOf(request, settings, host);
        RunOptions options = ReadRunOptions(settings);
        // Must come before LimitsOf below, so that the limits are those of the player given; the
        // other options keep their stored values.
        if (request.player) options.player = *request.player;
        CardCheckOutcome outcome;
        try {
            outcome = CheckCard(host.api, destination, LimitsOf(options), host.tags);
        } catch (const DestinationRefused& refused) {
            // Rethrown as Refused, the type RunWithSettings answers with exit code 2; other errors
            // end with 1.
            throw Refused(refused.what());
        }
        // JSON is tested first, so with --json and --quiet together the events are still printed.
        if (request.output.json) {
            PrintEvents(outcome, host.paths, results);
        } else if (!request.output.quiet) {
            const auto& player = OptionRowOf(kPlayerSetting).named[static_cast<std::size_t>(options.player)];
            std::fputs(FormatCardCheck(outcome, player.title, host.paths).c_str(), results);
        }
        // Goes to the error stream whatever the output options say, so --quiet does not hide it.
        if (!outcome.failure.empty()) std::fprintf(progress, "velbrook: %s\n", outcome.failure.c_str());
        // Success needs both a card that was read to the end and an empty list of problems.
        return outcome.failure.empty() && outcome.problems.empty() ? kExitCompleted : kExitFailed;
    });
}

}  // namespace velbrook
