/*
 * Carries out what the user asks of the main window: filling, shuffling, checking or previewing a
 * card, picking folders, making shortcuts, choosing options. Work that writes songs to the card
 * must first pass DestinationUsable; it then switches the controls to their running state and
 * hands the engine this window's stop flag, which the Stop button raises. The outcome the engine
 * returns decides the summary, the saved report and any failure message. Both kinds of run finish
 * by noting the time, which the guard against late clicks reads.
 */
#include <QApplication>
#include <ctime>

#include "common/PathText.h"
#include "common/Wildcard.h"
#include "copy_engine/CardCheck.h"
#include "copy_engine/CardShuffle.h"
#include "copy_engine/DestinationCheck.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/FillRun.h"
#include "copy_engine/FinishingAction.h"
#include "copy_engine/HistoryKey.h"
#include "copy_engine/RunReport.h"
#include "main_window/LosslessText.h"
#include "main_window/MainWindow.h"

#include "copy_engine/FinishingAction.h"
#include "copy_engine/SongQuery.h"
#include "main_window/OptionsDialog.h"
#include "main_window/PreviewRun.h"
#include "main_window/RunSummary.h"
#include "main_window/ShuffleStatus.h"
#include "main_window/TextDialog.h"
#include "platform/DestinationTexts.h"
#include "platform/HostNaming.h"
#include "settings/OptionTable.h"
#include "settings/PinnedPlaylists.h"
#include "settings/StoredRunOptions.h"

namespace velbrook {

namespace {

constexpr const char* kProductName = "Velbrook";
constexpr std::int16_t kDesktopFolder = 0;
constexpr std::int16_t kProgramsFolder = 2;
constexpr const char* kOver = "The process is over.";

constexpr const char* kReportNotKept =
    "The run's report could not be kept, so Tool > Last run report shows an older one.";
constexpr const char* kNotSaved =
    "The choice could not be saved for the next start of Velbrook; it holds until Velbrook ends.";

}  // namespace

void MainWindow::CopyFilesClicked() {
    ShowExclusionsAsRead();
    if (DestinationUsable()) StartRun();
}

// Tells the user the first reason found and no other, so the order of the tests is the order in
// which problems come up. Preview and shuffle pass through here too: a rule or pinned playlist
// that does not read stops them as well as a copy run.
bool MainWindow::DestinationUsable() {
    // Missing is the starting value, so a check that fails before it gives an answer counts as a
    // refusal.
    auto check = DestinationCheck::Missing;
    TryStep([&] { check = CheckDestination(DestinationFolderText(), FileSystem(), services_.host.api); });
    if (check == DestinationCheck::Missing) {
        ShowMessage(QString::fromUtf8(kDestinationMissing));
    } else if (check == DestinationCheck::NotRemovable) {
        ShowMessage(QString::fromUtf8(kOnlyRemovable));
    } else if (!storedOptionsRefusal_.empty()) {
        ShowMessage(ToQString(storedOptionsRefusal_));
    } else if (const std::string refusal = RuleRefusal(); !refusal.empty()) {
        ShowMessage(ToQString(refusal));
        rule_.setFocus();
    } else if (const std::string unreadable = PinsRefusal(); !unreadable.empty()) {
        ShowMessage(ToQString(unreadable));
    } else {
        return true;
    }
    return false;
}

std::string MainWindow::PinsRefusal() {
    try {
        Pinned(true);
    } catch (const std::exception& unreadable) {
        return unreadable.what();
    }
    return {};
}

// Without a path service the list is simply empty, and PinsRefusal then finds nothing to refuse.
// `throwing` is for that check, which needs the reason; a caller that leaves it out goes on
// without pins.
std::vector<PinnedPlaylist> MainWindow::Pinned(bool throwing) {
    if (!services_.host.paths) return {};
    try {
        return ReadPinnedPlaylists(StoredPins(settings_), *services_.host.paths);
    } catch (const std::exception&) {
        if (throwing) throw;
        // A preview shows the run without them; the run itself is refused before it starts.
        return {};
    }
}

std::string MainWindow::RuleRefusal() {
    try {
        SongQuery::Parse(RuleText());
    } catch (const QueryError& error) {
        return error.what();
    }
    return {};
}

// With a run that ended at 10000 ms, a click at 10300 is dropped because 300 is below 500, and one
// at 10500 goes through. Until a first run has ended `runEndedMs_` is empty and no click is
// dropped.
void MainWindow::CopyFilesActivated() {
    constexpr qint64 kLateStopMs = 500;
    if (runEndedMs_ && services_.milliseconds() - *runEndedMs_ < kLateStopMs) return;
    CopyFilesClicked();
}

// The order matters: the stop flag and the figures are cleared before the run, and the request is
// taken once, so the run and its report rest on the same values. A flag left raised by an earlier
// Stop would still be up when this run begins.
void MainWindow::StartRun() {
    stop_.raised = false;
    fillRoom_ = bytesWritten_ = songsWritten_ = 0;
    progress_.setValue(0);
    progress_.setFormat(QString());
    summary_.clear();
    EnableControls(false);
    const RunRequest request = Request();
    runUnderWay_ = true;
    liveShownMs_.reset();
    const RunOutcome outcome = RunCopyAll(request);
    runUnderWay_ = false;
    // Comes before the final bar value is set, so a late live figure cannot replace the full bar
    // of a completed run.
    RefreshLive();
    summary_.setText(ToQString(RunSummary(outcome)));
    if (outcome.end == RunOutcome::End::Completed) progress_.setValue(kProgressSteps);
    // Must precede the finishing action, which can end the process and take the outcome with it.
    SaveRunReport(outcome, request);
    // Only a run that completed goes on to its finishing action.
    if (outcome.end == RunOutcome::End::Completed) PerformFinishingAction();
    EnableControls(true);
    // A completed run keeps its status line, because the finishing action may just have written
    // `kOver` there.
    if (outcome.end != RunOutcome::End::Completed) status_.clear();
    stopButton_.setText(QStringLiteral("&Stop"));
    // Taken after the report and the finishing action, so the time they need does not use up the
    // 500 ms of the guard. The time a failure message stays open does count towards it.
    runEndedMs_ = services_.milliseconds();
    if (outcome.end == RunOutcome::End::Failed) ShowMessage(ToQString(outcome.failure));
}

// Turns an exception, from building the run as well as from copying, into a Failed outcome.
// StartRun thus has a result to show and still reaches the lines that bring the controls back.
RunOutcome MainWindow::RunCopyAll(const RunRequest& request) {
    try {
        FillRun run(request, {*this, stop_, services_.host.api, FileSystem(), services_.random, services_.host.history,
                              services_.host.converter, services_.host.catalog});
        return run.CopyAll();
    } catch (const std::exception& error) {
        RunOutcome failed;
        failed.end = RunOutcome::End::Failed;
        failed.failure = std::string("The copy failed.\r\n") + error.what();
        return failed;
    }
}

void MainWindow::SaveRunReport(const RunOutcome& outcome, const RunRequest& request) {
    TryOrTell([&] { SaveFillReport(services_.host.desktop, services_.host.paths, outcome, request); }, kReportNotKept);
}

// Comes back to StartRun when no action is chosen or the action is Nothing; otherwise the process
// ends here. Settings are stored before EndProgram because nothing of the window runs after it.
// For Quit the window stays visible, and a setting that could not be stored is still told.
void MainWindow::PerformFinishingAction() {
    const auto chosen = FinishingActionAt(whenFinished_.currentIndex());
    if (!chosen) return;
    const FinishingAction action = *chosen;
    if (action == FinishingAction::Nothing) return SetStatus(kOver);
    // The window goes before the computer sleeps or goes down.
    if (action != FinishingAction::Quit) hide();
    PerformPowerAction(action, services_.host.power);
    // Nobody is there to read a message once the computer sleeps or goes down.
    SaveSettingsAndRelease(action == FinishingAction::Quit);
    EndProgram();
}

// Raises the flag and returns without waiting for the engine to notice it. The caption stays until
// StartRun or ShuffleCard puts it back.
void MainWindow::StopClicked() {
    stop_.raised = true;
    stopButton_.setText(QStringLiteral("Stopping..."));
}

void MainWindow::ExitChosen() {
    SaveSettingsAndRelease(true);
    EndProgram();
}

// `FileSystem()` throws once the object is released, so the callers keep this inside a TryStep.
std::string MainWindow::StartPathFor(const std::string& folder) {
    return IsValidFolder(folder, FileSystem()) ? folder : ProgramFolder();
}

void MainWindow::PickSource() {
    const std::string oldSource = SourceFolderText();
    std::string result;
    TryStep([&] {
        result =
            picker_.BrowseForFolder(this, "Specify the source folder.", StartPathFor(oldSource), BIF_DONTGOBELOWDOMAIN);
    });
    if (result.empty()) return;
    sourceFolder_.setText(ToQString(result));
    TryOrTell([&] { settings_.WriteSetting(kSourceFolderSetting, result); }, kNotSaved);
    // PickExclusion writes names relative to the source, so they lose their meaning under another
    // one. Case is ignored: going from `C:\Music` to `c:\music` keeps the exclusions, going to
    // `D:\Music` clears them.
    if (!EqualsIgnoringCase(oldSource, result)) exclusions_.clear();
}

void MainWindow::PickDestination() {
    std::string result;
    TryStep([&] {
        result = picker_.BrowseForFolder(this, "Specify the destination folder.", StartPathFor(DestinationFolderText()),
                                         BIF_DONTGOBELOWDOMAIN);
    });
    if (!result.empty()) {
        destinationFolder_.setText(ToQString(result));
        TryOrTell(
            [&] {
                settings_.WriteSetting(kDestinationFolderSetting, result);
                // The card `velbrook fill --save` vouched for is no longer the destination.
                settings_.WriteSetting(kSavedCardSetting, "");
            },
            kNotSaved);
    }
    // Outside the `if`, so the figure is refreshed even when no new folder was picked.
    TryStep([&] { ShowFreeSpace(); });
}

// Adds an exclusion, relative to the source, to those already typed. With source `C:\Music` and
// `*.wma` in the box, picking the folder `C:\Music\Pop\Live` gives `*.wma / Pop\Live\*`.
void MainWindow::PickExclusion() {
    const std::string source = SourceFolderText();
    // The trailing backslash makes the prefix test end at a folder boundary, so
    // `C:\MusicOld\a.mp3` does not pass for a path inside `C:\Music`.
    const std::string prefix = WithTrailingBackslash(source);
    std::string result;
    TryStep([&] {
        result = picker_.BrowseForFolderOrFile(this, "Specify the path not to be copied.", StartPathFor(source),
                                               BIF_DONTGOBELOWDOMAIN);
    });
    if (result.empty()) return;
    if (!StartsWithIgnoringCase(result, prefix))
        return ShowMessage(QStringLiteral("Specifty path in the source folder."));
    bool folder = false;
    TryStep([&] { folder = FileSystem().FolderExists(result); });
    // The picked names stand for themselves, even when they hold "#", "?", "*" or "[".
    std::string entry = EscapeWildcards(result.substr(prefix.size()));
    // Added after the escaping, so this star stays a wildcard for what the folder holds.
    if (folder) entry += "\\*";
    const std::string current = TrimSpaces(ExclusionText());
    exclusions_.setPlainText(ToQString(current.empty() ? entry : current + " / " + entry));
}

void MainWindow::OpenDestination() {
    const std::string destination = DestinationFolderText();
    bool valid = false;
    TryStep([&] { valid = IsValidFolder(destination, FileSystem()); });
    if (!valid) return ShowMessage(QString::fromUtf8(kDestinationMissing));
    TryOrTell([&] { services_.host.desktop.OpenFolder(destination); }, "The destination folder could not be opened.");
}

// Making and deleting a shortcut both take the path from here, so they agree on the file. It
// throws when the shell object is gone, which both callers handle.
std::string MainWindow::ShortcutPath(std::int16_t specialFolder) {
    if (!settings_.Shell()) throw ScriptingError("The shell object has been released");
    const std::string folder = settings_.Shell()->specialfolders(specialFolder);
    return WithTrailingBackslash(folder) + kProductName + kShortcutSuffix;
}

void MainWindow::MakeShortcut(std::int16_t specialFolder) {
    try {
        auto shortcut = settings_.Shell()->CreateShortcut(ShortcutPath(specialFolder));
        const std::string executable =
            WithTrailingBackslash(ProgramFolder()) + services_.host.api.ProgramBaseName() + kProgramExtension;
        shortcut->targetpath(executable);
        shortcut->iconlocation(executable);
        shortcut->save();
        // For the message, the file name and the backslash before it are cut off: a shortcut in
        // `D:\Desk` is reported as made in `D:\Desk`.
        const std::string folder = ShortcutPath(specialFolder);
        const std::string shown =
            HostPathOf(services_.host.paths, folder.substr(0, folder.size() - GetFileName(folder).size() - 1));
        SetStatus("The shortcut was made in " + shown);
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("The shortcut could not be made.\r\n") + ToQString(error.what()));
    }
}

void MainWindow::MakeDesktopShortcut() { MakeShortcut(kDesktopFolder); }

void MainWindow::MakeMenuShortcut() {
    // A second entry beside the installer's would outlive an uninstall of it.
    if (InstallerMenuEntryExists()) return SetStatus("The Programs menu holds Velbrook's entry from its installer.");
    MakeShortcut(kProgramsFolder);
}

// The `try` sits inside the loop, so a folder the shell cannot name does not keep the other one
// from being searched.
bool MainWindow::InstallerMenuEntryExists() {
    if (*kInstallerMenuEntry == '\0' || !settings_.Shell()) return false;
    for (const std::int16_t folder : {kProgramsFolder, ShellObject::kCommonProgramsFolder}) {
        try {
            const std::string entry =
                WithTrailingBackslash(settings_.Shell()->specialfolders(folder)) + kInstallerMenuEntry;
            if (FileSystem().FileExists(entry)) return true;
        } catch (const std::exception&) {
            // No such folder on this computer: no entry in it.
        }
    }
    return false;
}

void MainWindow::DeleteMenuShortcut() {
    TryStep([this] {
        EngineContext context{*this, stop_, services_.host.api, FileSystem()};
        DeleteFileWithRetry(context, ShortcutPath(kProgramsFolder));
    });
}

void MainWindow::OpenLastRunReport() {
    const QString report = QString::fromStdString(services_.host.desktop.RunReportText());
    if (report.isEmpty()) return ShowMessage(QStringLiteral("No run has written a report yet."));
    TextDialog dialog(
        QStringLiteral("Last run report"), report, [this] { services_.host.desktop.OpenRunReport(); }, this);
    dialog.exec();
}

void MainWindow::ShowPreview() {
    ShowExclusionsAsRead();
    if (!DestinationUsable()) return;
    const std::string preview = PreviewRun(Request(), services_.host, services_.random);
    TextDialog dialog(QStringLiteral("Preview"), ToQString(preview), nullptr, this);
    dialog.exec();
}

// A check writes nothing, so any folder that is there may be checked.
void MainWindow::CheckTheCard() {
    // NotRemovable is let through here, unlike in DestinationUsable. Missing is also what remains
    // when the check itself fails.
    auto check = DestinationCheck::Missing;
    TryStep([&] { check = CheckDestination(DestinationFolderText(), FileSystem(), services_.host.api); });
    if (check == DestinationCheck::Missing) return ShowMessage(QString::fromUtf8(kDestinationMissing));
    CardCheckOutcome outcome;
    try {
        outcome = CheckCard(services_.host.api, DestinationFolderText(), LimitsOf(options_), services_.host.tags);
    } catch (const DestinationRefused& refused) {
        return ShowMessage(ToQString(refused.what()));
    }
    // The player's number is used as an index, so it has to be a position in the option's list of
    // named choices.
    const auto& player = OptionRowOf(kPlayerSetting).named[static_cast<std::size_t>(options_.player)];
    const std::string report = FormatCardCheck(outcome, player.title, services_.host.paths);
    TextDialog dialog(QStringLiteral("Check the card"), ToQString(report), nullptr, this);
    dialog.exec();
}

// Takes the same course as StartRun with a shuffle in place of the fill, but no finishing action
// follows, whatever the window has chosen.
void MainWindow::ShuffleCard() {
    if (!DestinationUsable()) return;
    stop_.raised = false;
    summary_.clear();
    EnableControls(false);
    ShuffleStatus view(
        status_, progress_, [this] { Yield(); }, services_.host.paths);
    CardShuffle shuffle(view, stop_, services_.host.api, services_.random);
    shuffle.UseConverter(services_.host.converter);
    const ShuffleRequest request{DestinationFolderText(), options_.albums, false, options_};
    const ShuffleOutcome outcome = shuffle.ShuffleAll(request);
    TryOrTell([&] { SaveShuffleReport(services_.host.desktop, services_.host.paths, outcome, request.destination); },
              kReportNotKept);
    // The bar was lent to the shuffle's view, so its range, value and format are set again to the
    // 0 to 1000 scale a copy run uses.
    progress_.setRange(0, kProgressSteps);
    progress_.setValue(outcome.end == ShuffleOutcome::End::Completed ? kProgressSteps : 0);
    progress_.setFormat(QString());
    summary_.setText(ToQString(ShuffleSummary(outcome)));
    EnableControls(true);
    status_.clear();
    stopButton_.setText(QStringLiteral("&Stop"));
    runEndedMs_ = services_.milliseconds();
    if (outcome.end == ShuffleOutcome::End::Failed) ShowMessage(ToQString(outcome.failure));
}

// Does nothing for a destination of fewer than two characters or without a history. An empty key
// names no card, so it is not passed to Forget.
void MainWindow::ForgetCopiesToCard() {
    const std::string destination = DestinationFolderText();
    if (destination.size() < 2 || !services_.host.history) return;
    const std::string key = CopyHistoryKeyOf(services_.host.api, destination);
    if (!key.empty()) services_.host.history->Forget(key);
}

// Nothing changes unless the dialog is accepted. The new options hold in this window before they
// are stored, so a failed save affects the next start only. Options and pins are stored in
// separate steps, each with its own message.
void MainWindow::ChooseOptions() {
    OptionsDialog dialog(options_, services_.host.history != nullptr, services_.host.converter != nullptr, this);
    TryStep([&] { dialog.ShowPins(StoredPins(settings_)); });
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.ForgetChosen()) {
        TryOrTell([this] { ForgetCopiesToCard(); }, "What was copied to this card could not be forgotten.");
    }
    options_ = dialog.Chosen();
    // The options just chosen replace the stored ones that could not be used, so DestinationUsable
    // no longer has to refuse for them.
    storedOptionsRefusal_.clear();
    TryOrTell([this] { WriteRunOptions(settings_, options_); }, kNotSaved);
    TryOrTell([&] { StorePins(settings_, dialog.Pins()); }, kNotSaved);
}

// The page name is joined on directly, so a base address has to end in a slash. With an empty one
// the choice does nothing.
void MainWindow::OpenWebSite() {
    const std::string base = services_.host.desktop.SiteBaseAddress();
    if (!base.empty()) services_.host.desktop.OpenWebPage(base + "index.html");
}

}  // namespace velbrook
