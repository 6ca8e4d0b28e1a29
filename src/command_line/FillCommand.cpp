/*
 * Carries a fill from its request to an exit code, and prints the list of drives. For a fill, each
 * input is taken from the request or else from the settings, then checked, stored if asked, and
 * handed to a FillRun that shares a stop flag with the terminal view. The checks come before both
 * the saving and the run, so refused inputs are neither stored nor acted on. A dry run goes the
 * same way but gives the run the disk, factory, history and converter of a DryRunHost.
 */
#include "command_line/FillCommand.h"

#include <ctime>
#include <optional>
#include <stdexcept>

#include "command_line/CommandInputs.h"
#include "command_line/JsonText.h"
#include "command_line/TerminalView.h"
#include "common/PathText.h"
#include "copy_engine/DestinationCheck.h"
#include "copy_engine/DryRun.h"
#include "copy_engine/FillRun.h"
#include "copy_engine/RunReport.h"
#include "platform/HostNaming.h"
#include "platform/common/DriveRoots.h"
#include "settings/PinnedPlaylists.h"
#include "settings/Settings.h"
#include "settings/StoredRunOptions.h"

namespace velbrook {

namespace {

// A folder neither given nor stored: the window has never been used.
void CheckStored(const FillRequest& request, Settings& settings) {
    // Looks at a stored folder only where the request names none. A folder text that ends up empty
    // in spite of this is refused later, in CheckInputs.
    if (!request.source && settings.ReadSetting(kSourceFolderSetting, "").empty()) {
        throw Refused("No source folder is stored; give --source or pick one in the window.");
    }
    if (!request.destination && settings.ReadSetting(kDestinationFolderSetting, "").empty()) {
        throw Refused("No destination folder is stored; give --destination or pick one in the window.");
    }
}

// Merges request and settings into the inputs of one run; it writes nothing. Folders typed by the
// user go through FolderText, which may refuse them, while stored ones are already in the
// program's form and are only normalised.
RunRequest ReadInputs(const FillRequest& request, Settings& settings, HostServices& host) {
    CheckStored(request, settings);
    RunRequest inputs;
    inputs.source = request.source ? FolderText(*request.source, host)
                                   : host.api.NormalizePathText(settings.ReadSetting(kSourceFolderSetting, ""));
    inputs.destination = request.destination
                             ? FolderText(*request.destination, host)
                             : host.api.NormalizePathText(settings.ReadSetting(kDestinationFolderSetting, ""));
    // An empty text that was given still counts as given, so --exclude "" lifts the stored
    // exclusions for this run.
    inputs.exclusions = request.exclusions.value_or(settings.ReadSetting(kExclusionsSetting, ""));
    inputs.rule = request.rule.value_or(settings.ReadSetting(kRuleSetting, ""));
    if (host.paths) {
        try {
            // An unreadable playlist becomes a Refused, so the command ends before the run with
            // the exit code of bad usage. Without host.paths no playlists are read, given or
            // stored.
            inputs.pinned = ReadPinnedPlaylists(request.pins.value_or(StoredPins(settings)), *host.paths);
        } catch (const PinnedPlaylistUnreadable& unreadable) {
            throw Refused(unreadable.what());
        }
    }
    const std::string stored = settings.ReadSetting(kBeforeCopyingSetting, "0");
    // The setting is compared as text. A stored refresh counts as deleting here, which the next
    // steps narrow down again.
    const bool deleteOld = request.deleteOld.value_or(stored == std::to_string(kDeleteOldSongs) ||
                                                      stored == std::to_string(kRefreshOldSongs));
    inputs.beforeCopying = deleteOld ? kDeleteOldSongs : kKeepOldSongs;
    // --refresh asks for a refresh; a stored one holds unless --delete-old or --keep-old says otherwise.
    if (request.options.contains(kRefreshPercentSetting) ||
        (!request.deleteOld && stored == std::to_string(kRefreshOldSongs))) {
        // With a refresh stored and no flags, the value goes from kDeleteOldSongs to
        // kRefreshOldSongs; with --keep-old it stays kKeepOldSongs. A refresh percentage on the
        // command line wins over either flag, by its presence and whatever its value.
        inputs.beforeCopying = kRefreshOldSongs;
    }
    inputs.options = WithFlags(ReadRunOptions(settings), request);
    return inputs;
}

// The checks the window makes before a run, and the saved card's identity.
void CheckInputs(const RunRequest& inputs, const FillRequest& request, Settings& settings, HostServices& host,
                 FileSystemObject& fso) {
    if (inputs.source.empty()) throw Refused("No source folder is given; give --source FOLDER.");
    if (inputs.destination.empty()) throw Refused("No destination folder is given; give --destination FOLDER.");
    if (!IsValidFolder(inputs.source, fso)) throw Refused("The source folder does not exist: " + inputs.source);
    switch (CheckDestination(inputs.destination, fso, host.api)) {
        case DestinationCheck::Missing: throw Refused("The destination folder does not exist: " + inputs.destination);
        case DestinationCheck::NotRemovable: throw Refused(kOnlyRemovable);
        case DestinationCheck::Usable: break;
    }
    // The two booleans are true where the command line gave no value, so a stored count is
    // examined only if this run would use it.
    const std::string outOfRange = StoredCountOutOfRange(settings, !request.options.contains(kSongsPerFolderSetting),
                                                         !request.options.contains(kKeepFreeMBSetting));
    if (!outOfRange.empty()) throw Refused(outOfRange);
    const std::string saved = settings.ReadSetting(kSavedCardSetting, "");
    // A drive letter can name a different card from one day to the next. The comparison applies
    // when the folder came from the settings, old songs would be deleted and an identity was
    // saved; naming --destination is taken as consent to that card.
    if (!request.destination && inputs.DeletesOldSongs() && !saved.empty() &&
        host.api.VolumeIdentity(DriveRoot(inputs.destination)) != saved) {
        throw Refused("Another card than the one saved holds " + inputs.destination.substr(0, 2) +
                      "; its songs are not deleted. Give --destination to fill this card.");
    }
}

// Stores the merged inputs, so values that came from the settings are written back unchanged. Pins
// are written only when given, which keeps the stored list otherwise. The volume's identity goes
// in last, for CheckInputs to compare on a later fill.
void Save(const RunRequest& inputs, const std::optional<std::vector<std::string>>& pins, Settings& settings,
          HostServices& host) {
    settings.WriteSetting(kSourceFolderSetting, inputs.source);
    settings.WriteSetting(kDestinationFolderSetting, inputs.destination);
    settings.WriteSetting(kExclusionsSetting, inputs.exclusions);
    settings.WriteSetting(kRuleSetting, inputs.rule);
    if (pins) StorePins(settings, *pins);
    settings.WriteSetting(kBeforeCopyingSetting, std::to_string(inputs.beforeCopying));
    WriteRunOptions(settings, inputs.options);
    settings.WriteSetting(kSavedCardSetting, host.api.VolumeIdentity(DriveRoot(inputs.destination)));
}

}  // namespace

int RunFill(const FillRequest& request, HostServices host, std::FILE* results, std::FILE* progress) {
    return RunWithSettings(host, progress, [&](Settings& settings) {
        StopFlag stop;
        RandomDraw random = DrawFor(request.seed);
        // A dry run sees the card through a disk that writes nothing and a history that keeps nothing.
        DryRunHost dry(host.api, host.factory, host.history, host.converter);
        // Only the run works through `api`. Reading the inputs, checking them and saving use the
        // host itself, in a dry run as well.
        WindowsApi& api = request.dryRun ? static_cast<WindowsApi&>(dry.Disk()) : host.api;
        ObjectFactory& factory = request.dryRun ? dry.Factory() : host.factory;
        RunRequest inputs = ReadInputs(request, settings, host);
        TerminalView view(inputs, request.output, request.dryRun, stop, {results, progress}, host.paths);
        const auto fileSystem = factory.CreateFileSystemObject(kFileSystemProgId);
        // Thrown as a plain runtime_error, not a Refused, so RunWithSettings returns 1 and not 2.
        if (!fileSystem) throw std::runtime_error("The file-system object cannot be created.");
        CheckInputs(inputs, request, settings, host, *fileSystem);
        if (request.save) Save(inputs, request.pins, settings, host);
        // Called once the checks are over and right before the run, since a Stop takes effect at a
        // yield of the run.
        CatchInterrupts();
        // The objects handed over are declared before `run`, so they are destroyed after it.
        FillRun run(inputs, {view, stop, api, *fileSystem, random, request.dryRun ? dry.History() : host.history,
                             request.dryRun ? dry.SongConverter() : host.converter, host.catalog});
        const RunOutcome outcome = run.CopyAll();
        view.Finished(outcome);
        // Comes before the exit codes are sorted out, so failed and stopped runs get their report
        // too; a dry run leaves none.
        if (!request.dryRun) KeepReport([&] { SaveFillReport(host.desktop, host.paths, outcome, inputs); }, progress);
        if (outcome.end == RunOutcome::End::Failed) {
            std::fprintf(progress, "velbrook: %s\n", outcome.failure.c_str());
            return outcome.refused ? kExitRefused : kExitFailed;
        }
        if (outcome.end == RunOutcome::End::Stopped) return kExitStopped;
        // The process ends here whatever the action, so quitting is nothing more to do.
        if (!request.dryRun) PerformPowerAction(request.then, host.power);
        return kExitCompleted;
    });
}

int ListDrives(HostServices host, bool json) {
    if (kPhonesNotListed) std::fprintf(stderr, "velbrook: %s\n", kPhonesNotListed);
    // Indexed by the result of GetDriveTypeA, so the order follows the Win32 drive types 0 to 6;
    // `type < 7` below guards the lookup.
    static const char* const kKinds[] = {"unknown", "none", "removable", "fixed", "remote", "cd-rom", "ram disk"};
    for (const auto& root : LogicalDriveRoots(host.api)) {
        const unsigned type = host.api.GetDriveTypeA(root);
        std::string label;
        host.api.GetVolumeInformationA(root, label);
        DiskFreeSpace space;
        // Multiplies before dividing, so only the last fraction is lost: 1,000,000 free clusters
        // of 8 sectors of 512 bytes give 3906 MB. A drive whose space cannot be read shows 0.
        const std::int64_t freeMB =
            host.api.GetDiskFreeSpaceA(root, space)
                ? space.numberOfFreeClusters * space.sectorsPerCluster * space.bytesPerSector / (1024 * 1024)
                : 0;
        const std::string folder = host.paths ? host.paths->ToHost(root).value_or(root) : root;
        // The file system is asked first, so an MTP device is a phone whatever its drive type.
        const char* kind = host.api.FileSystemName(root) == "MTP" ? "phone" : type < 7 ? kKinds[type] : "unknown";
        if (json) {
            // Shared by the folder and the label, so one mark covers both. `fields` is built in
            // its own statement because printf's arguments have no fixed order of evaluation, and
            // it lacks the closing brace so the mark can still follow.
            bool lossy = false;
            const std::string fields =
                "{\"letter\":\"" + root.substr(0, 2) + "\",\"folder\":" + JsonString(folder, lossy) + ",\"kind\":\"" +
                kind + "\",\"label\":" + JsonString(label, lossy) + ",\"free_mb\":" + std::to_string(freeMB);
            std::printf("%s%s}\n", fields.c_str(), lossy ? ",\"lossy\":true" : "");
        } else {
            std::printf("%-3s %-40s %-10s %-16s %lld MB\n", root.substr(0, 2).c_str(), folder.c_str(), kind,
                        label.c_str(), static_cast<long long>(freeMB));
        }
    }
    return kExitCompleted;
}

}  // namespace velbrook
