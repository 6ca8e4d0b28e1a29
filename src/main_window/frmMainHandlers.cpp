/*
 * Answers the window's buttons and menu entries. Start checks the destination, then StartRun runs
 * the copy to its end within the handler, saves the report and performs the chosen finishing
 * action, while Stop only raises a flag in the shared common_. The folder pickers put their result
 * in a label and in setting 0 or 1. Results of steps run through TryStep are preset to the
 * refusing or empty value, so a step that yields nothing counts as a refusal or a cancelled pick.
 */
#include <QApplication>
#include <QDateTime>

#include "common/PathText.h"
#include "common/Wildcard.h"
#include "copy_engine/EngineParts.h"
#include "copy_engine/RunReport.h"
#include "main_window/frmMain.h"
#include "windows_services/LosslessText.h"
#include "windows_services/modShutDown.h"
#include "windows_services/modSuspend.h"

namespace velbrook {

namespace {

constexpr const char* kProductName = "Velbrook";
// A shortcut on Linux is a desktop entry.
constexpr const char* kShortcutSuffix = ".desktop";
constexpr std::int16_t kDesktopFolder = 0;
constexpr std::int16_t kProgramsFolder = 2;
constexpr const char* kOver = "The process is over.";

// The values are list positions of cmbActionWhenFinished, so its entries must stay in this order.
enum FinishingAction { kDoNothing = 0, kTerminate = 1, kStandBy = 2, kPowerOff = 3 };

QString Text(const std::string& text) { return ToQString(text); }

}  // namespace

void frmMain::cmdStart_Click() {
    const std::string destination = DestinationFolderText();
    bool valid = false;
    TryStep([&] { valid = IsValidFolder(destination, *oFso); });
    if (!valid) return MsgBox(QStringLiteral("The destination folder does not exist."));
    unsigned type = DRIVE_UNKNOWN;
    // For "E:\Music" the drive asked about is "E:".
    TryStep([&] { type = services_.api.GetDriveTypeA(destination.substr(0, 2)); });
    if (type != DRIVE_REMOVABLE) {
        return MsgBox(QStringLiteral("Only a removal disk can be specified as the destination folder."));
    }
    StartRun();
}

// A click 499 ms after a run returned is dropped, one at 500 ms goes through. Before the first run
// has ended the timer is invalid, so nothing is held back.
void frmMain::cmdStart_Activated() {
    constexpr qint64 kLateStopMs = 500;
    if (runEnded_.isValid() && runEnded_.elapsed() < kLateStopMs) return;
    cmdStart_Click();
}

void frmMain::StartRun() {
    // Cleared before the run, or a Stop from the previous run would still be set for this one.
    common_.bStop = false;
    EnableControls(false);
    const RunOutcome outcome = RunCopyAll();
    // Saved before the finishing action, because three of the four actions end the process and
    // nothing after them would run.
    SaveRunReport(outcome);
    // Only a run that completed goes on to its finishing action.
    if (outcome.end == RunOutcome::End::Completed) PerformFinishingAction();
    EnableControls(true);
    // A stopped or failed run leaves no status text, while a completed one keeps what its
    // finishing action showed.
    if (outcome.end != RunOutcome::End::Completed) lblStatus.clear();
    cmdStop.setText(QStringLiteral("&Stop"));
    runEnded_.start();
    if (outcome.end == RunOutcome::End::Failed) MsgBox(Text(outcome.failure));
}

// Turns a thrown std::exception into a Failed outcome, so that StartRun still saves the report and
// enables the controls again.
RunOutcome frmMain::RunCopyAll() {
    try {
        return engine_->run.CopyAll();
    } catch (const std::exception& error) {
        RunOutcome failed;
        failed.end = RunOutcome::End::Failed;
        failed.failure = std::string("The copy failed.\r\n") + error.what();
        return failed;
    }
}

void frmMain::SaveRunReport(const RunOutcome& outcome) {
    const std::string when = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    TryStep([&] {
        services_.desktop.SaveRunReport(FormatRunReport(outcome, SourceFolderText(), DestinationFolderText(), when));
    });
}

// With no entry selected the index is -1, which falls to the default: nothing happens and the
// status stays as it was. EndProgram comes last in each ending case, since settings must be saved
// before the process is gone.
void frmMain::PerformFinishingAction() {
    switch (cmbActionWhenFinished.currentIndex()) {
        case kDoNothing:
            SetStatus(kOver);
            return;
        case kTerminate:
            SaveSettingsAndRelease();
            return EndProgram();
        case kStandBy:
            hide();
            SuspendSystem(services_.power);
            SaveSettingsAndRelease();
            return EndProgram();
        case kPowerOff:
            hide();
            ShutDownSystem(services_.power);
            SaveSettingsAndRelease();
            return EndProgram();
        default:
            return;
    }
}

// The run is over only when CopyAll returns. Until then the caption shows the wait, and StartRun
// puts "&Stop" back.
void frmMain::cmdStop_Click() {
    common_.bStop = true;
    cmdStop.setText(QStringLiteral("Stopping..."));
}

void frmMain::mnuExit_Click() {
    SaveSettingsAndRelease();
    EndProgram();
}

// The check may throw, so the pickers call this inside their TryStep.
std::string frmMain::StartPathFor(const std::string& folder) {
    return IsValidFolder(folder, *oFso) ? folder : ProgramFolder();
}

void frmMain::btnRef_Click() {
    const std::string oldSource = SourceFolderText();
    std::string result;
    TryStep([&] {
        result = showFolder_.BrowseForFolder(this, "Specify the source folder.", StartPathFor(oldSource),
                                             BIF_DONTGOBELOWDOMAIN);
    });
    if (result.empty()) return;
    lblFolder.setText(Text(result));
    TryStep([&] { settings_.WriteSetting(0, result); });
    // Exclusions are relative to the source folder and mean nothing under another one. Picking the
    // same folder in different letter case keeps them.
    if (!EqualsIgnoringCase(oldSource, result)) txtException.clear();
}

void frmMain::btnRef2_Click() {
    std::string result;
    TryStep([&] {
        result = showFolder_.BrowseForFolder(this, "Specify the destination folder.",
                                             StartPathFor(DestinationFolderText()), BIF_DONTGOBELOWDOMAIN);
    });
    if (!result.empty()) {
        lblFolder2.setText(Text(result));
        TryStep([&] { settings_.WriteSetting(1, result); });
    }
    // Runs after the label is set, and also when nothing was picked.
    TryStep([&] { engine_->capacity.ShowFreeSpace(); });
}

// With source "C:\Music" the prefix is "C:\Music\", so "C:\Music2\a.mp3" and the source folder
// itself are refused. Picking the folder "C:\Music\Live" cuts 9 characters and adds "Live\*",
// joined by " / " to any text already there.
void frmMain::btnRef1_Click() {
    const std::string source = SourceFolderText();
    const std::string prefix = WithTrailingBackslash(source);
    std::string result;
    TryStep([&] {
        result = showFolder_.BrowseForFolderOrFile(this, "Specify the path not to be copied.", StartPathFor(source),
                                                   BIF_DONTGOBELOWDOMAIN);
    });
    if (result.empty()) return;
    if (!StartsWithIgnoringCase(result, prefix)) return MsgBox(QStringLiteral("Specifty path in the source folder."));
    bool folder = false;
    TryStep([&] { folder = oFso->FolderExists(result); });
    // The picked names stand for themselves, even when they hold "#", "?", "*" or "[".
    std::string entry = EscapeWildcards(result.substr(prefix.size()));
    // Added after the escaping, so this star stays a wildcard and covers the folder's contents.
    if (folder) entry += "\\*";
    const std::string current = TrimSpaces(ExclusionText());
    txtException.setPlainText(Text(current.empty() ? entry : current + " / " + entry));
}

void frmMain::cmdOpenFolder_Click() {
    const std::string destination = DestinationFolderText();
    bool valid = false;
    TryStep([&] { valid = IsValidFolder(destination, *oFso); });
    if (!valid) return MsgBox(QStringLiteral("The destination folder does not exist."));
    TryStep([&] { services_.desktop.OpenFolder(Text(destination)); });
}

// Making and deleting a shortcut both take the path from here, so the delete entry finds the file
// that was made.
std::string frmMain::ShortcutPath(std::int16_t specialFolder) {
    const std::string folder = settings_.oShell->specialfolders(specialFolder);
    return WithTrailingBackslash(folder) + kProductName + kShortcutSuffix;
}

void frmMain::MakeShortcut(std::int16_t specialFolder) {
    try {
        // The path lookup is inside the try as well, so a failing special folder ends in the same
        // message.
        auto shortcut = settings_.oShell->CreateShortcut(ShortcutPath(specialFolder));
        const std::string executable = WithTrailingBackslash(ProgramFolder()) + services_.api.ProgramBaseName();
        shortcut->targetpath(executable);
        shortcut->iconlocation(executable);
        shortcut->save();
    } catch (const std::exception& error) {
        MsgBox(QStringLiteral("The shortcut could not be made.\r\n") + Text(error.what()));
    }
}

void frmMain::mnuMakeShortCutOnDesktop_Click() { MakeShortcut(kDesktopFolder); }

void frmMain::mnuMakeShortcutInStartProgram_Click() { MakeShortcut(kProgramsFolder); }

void frmMain::mnuDeleteShortcutInStartProgram_Click() {
    TryStep([this] { engine_->transfer.DeleteFileWithRetry(ShortcutPath(kProgramsFolder)); });
}

void frmMain::mnuLastRunReport_Click() { services_.desktop.OpenRunReport(); }

void frmMain::mnuWebSite_Click() {
    const QString base = services_.desktop.SiteBaseAddress();
    if (!base.isEmpty()) services_.desktop.OpenWebPage(base + QStringLiteral("index.html"));
}

}  // namespace velbrook
