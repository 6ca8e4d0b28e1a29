/*
 * Runs one shuffle of the card from the command line. The flags are laid over the stored settings,
 * the destination is checked, and CardShuffle then does the work while ShuffleTerminalView tells
 * it. The two share one StopFlag, through which an interrupt seen by the view reaches the shuffle.
 * The outcome goes to the view, then into the report, and last becomes the exit code.
 */
#include "command_line/ShuffleCommand.h"

#include <ctime>

#include "command_line/CommandInputs.h"
#include "command_line/FillCommand.h"
#include "command_line/ShuffleTerminalView.h"
#include "copy_engine/CardShuffle.h"
#include "copy_engine/DestinationCheck.h"
#include "copy_engine/RunReport.h"
#include "platform/DestinationTexts.h"
#include "settings/Settings.h"
#include "settings/StoredRunOptions.h"

namespace velbrook {

namespace {

ShuffleRequest ReadInputs(const ShuffleCommandRequest& request, Settings& settings, HostServices& host) {
    ShuffleRequest inputs;
    inputs.destination = request.destination
                             ? FolderText(*request.destination, host)
                             : host.api.NormalizePathText(settings.ReadSetting(kDestinationFolderSetting, ""));
    // Catches an empty text, from the flag or the settings, before CheckDestination sees it.
    if (inputs.destination.empty()) {
        throw Refused("No destination folder is stored; give --destination or pick one in the window.");
    }
    inputs.options = ReadRunOptions(settings);
    // The flag's choice goes into inputs.albums only; inputs.options.albums keeps the stored
    // value, so the two can differ.
    inputs.albums = request.albums.value_or(inputs.options.albums);
    inputs.sort = request.sort;
    return inputs;
}

void CheckInputs(const ShuffleRequest& inputs, HostServices& host) {
    const auto fileSystem = host.factory.CreateFileSystemObject(kFileSystemProgId);
    if (!fileSystem) throw std::runtime_error("The file-system object cannot be created.");
    switch (CheckDestination(inputs.destination, *fileSystem, host.api)) {
        case DestinationCheck::Missing: throw Refused("The destination folder does not exist: " + inputs.destination);
        case DestinationCheck::NotRemovable: throw Refused(kOnlyRemovable);
        case DestinationCheck::Usable: break;
    }
}

}  // namespace

int RunShuffle(const ShuffleCommandRequest& request, HostServices host, std::FILE* results, std::FILE* progress) {
    return RunWithSettings(host, progress, [&](Settings& settings) {
        StopFlag stop;
        RandomDraw random = DrawFor(request.seed);
        const ShuffleRequest inputs = ReadInputs(request, settings, host);
        CheckInputs(inputs, host);
        ShuffleTerminalView view(inputs.destination, request.output, stop, results, progress, host.paths);
        CardShuffle shuffle(view, stop, host.api, random);
        shuffle.UseConverter(host.converter);
        CatchInterrupts();
        const ShuffleOutcome outcome = shuffle.ShuffleAll(inputs);
        view.Finished(outcome);
        // Comes before the exit code is chosen, so stopped and failed shuffles are reported too.
        KeepReport([&] { SaveShuffleReport(host.desktop, host.paths, outcome, inputs.destination); }, progress);
        // A failure marked as refused exits with 2, any other with 1.
        if (outcome.end == ShuffleOutcome::End::Failed) {
            std::fprintf(progress, "velbrook: %s\n", outcome.failure.c_str());
            return outcome.refused ? kExitRefused : kExitFailed;
        }
        return outcome.end == ShuffleOutcome::End::Stopped ? kExitStopped : kExitCompleted;
    });
}

}  // namespace velbrook
