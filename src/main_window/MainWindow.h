#pragma once

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "common/StopFlag.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/RunRequest.h"
#include "copy_engine/RunView.h"
#include "main_window/FolderPicker.h"
#include "platform/HostServices.h"
#include "settings/Settings.h"

namespace velbrook {

// What the window is built with: the host's services, the generator the
// draw uses, and a clock.
struct MainWindowServices {
    HostServices host;
    RandomDraw& random;
    // Milliseconds from a fixed start, for the guard against a late click.
    std::function<std::int64_t()> milliseconds = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
};

// The program's only window (frmMain of the original design). Its controls are
// the program's working state: every procedure reads the control it needs at
// the moment it needs it. Controls keep the original names as their objectName.
class MainWindow : public QMainWindow, public RunView {
public:
    explicit MainWindow(MainWindowServices services);
    ~MainWindow() override;

    // The load handler: false when the program was refused and has ended.
    bool Load();

    bool CreateFileSystemObject();
    void ReleaseFileSystemObject();
    void InitControls();
    std::string GetDefaultSourceFolder();
    std::string GetDefaultDestinationFolder();
    void EnableControls(bool flag);
    // Stores the window's own choices for the next start; with `tellFailure`, one that
    // cannot be stored is told before the program ends.
    void SaveSettingsAndRelease(bool tellFailure);

    // Handlers, named by what the user did (the original names them by control
    // and event: cmdStart_Click, btnRef_Click ...).
    void CopyFilesClicked();
    // Shows the typed patterns as the run will read them (see the definition).
    void ShowExclusionsAsRead();
    void StopClicked();
    void ExitChosen();
    void PickSource();
    void PickExclusion();
    void PickDestination();
    void OpenDestination();
    void MakeDesktopShortcut();
    void MakeMenuShortcut();
    void DeleteMenuShortcut();
    void OpenWebSite();
    void OpenLastRunReport();
    // Tool > Preview…: the songs a run would delete and copy now, in a dialog.
    void ShowPreview();
    void CheckTheCard();
    void ChooseOptions();
    // Tool > Shuffle the card: the destination's songs in a new order, as
    // `velbrook shuffle` does (whole albums when the options say so).
    void ShuffleCard();
    // Forgets what was copied to the card and folder the destination names.
    void ForgetCopiesToCard();

    // The run's request as the controls hold it now.
    RunRequest Request();

    // RunView.
    void Yield() override;
    void RepaintStatus() override;
    void SearchingFolder(const std::string& folder) override;
    void SurveyingCard() override;
    void ReadingTags(std::int64_t known, std::int64_t songs) override;
    void DeletingSong(const std::string& path) override;
    void Drawing() override;
    void SongStarted(CopyPhase phase, const std::string& source) override;
    void StepDone() override;
    void FreeSpace(std::optional<std::int32_t> megabytes) override;
    void FillRoom(std::int64_t bytes) override;
    void BytesWritten(std::int64_t bytes) override;
    void SongWritten(const std::string& source, const std::string& target, std::int64_t bytes) override;

    // Ends the process at once; no further handler of the window runs.
    void EndProgram();

    StopFlag& StopRequest() { return stop_; }
    Settings& Store() { return settings_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void PlaceControls();
    void CreateMenus();
    void ConnectHandlers();
    void StartRun();
    // The destination as a run may use it; false after telling the user why not.
    bool DestinationUsable();
    // Why the rule on tags does not read; empty when it does.
    std::string RuleRefusal();
    // Why a pinned playlist cannot be read; empty when every one can.
    std::string PinsRefusal();
    // The stored pinned playlists, read; with `throwing`, one that cannot be read throws.
    std::vector<PinnedPlaylist> Pinned(bool throwing = false);
    void CopyFilesActivated();
    RunOutcome RunCopyAll(const RunRequest& request);
    void SaveRunReport(const RunOutcome& outcome, const RunRequest& request);
    void PerformFinishingAction();
    void ShowMessage(const QString& text, bool critical = false);
    void SetStatus(const std::string& text);
    // Shows what moved of the run's live figures, now or once their turn comes.
    void ShowLive();
    void RefreshLive();
    void MakeShortcut(std::int16_t specialFolder);
    std::string ShortcutPath(std::int16_t specialFolder);
    // The installer made Velbrook's own Start-menu entry (Windows only).
    bool InstallerMenuEntryExists();
    std::string StartPathFor(const std::string& folder);
    void TryStep(const std::function<void()>& step);
    // A step whose failure the user can act on: it is shown after `what`.
    void TryOrTell(const std::function<void()>& step, const char* what);
    std::string ProgramFolder();
    int ReadListPosition(std::int32_t number, int entries);
    // The controls the run's request is made of.
    std::string SourceFolderText();
    std::string DestinationFolderText();
    std::string ExclusionText();
    std::string RuleText();
    // The window's file-system object; throws ScriptingError once released.
    FileSystemObject& FileSystem();
    // The destination's free space in its box.
    void ShowFreeSpace();

    MainWindowServices services_;
    StopFlag stop_;
    Settings settings_;
    FolderPicker picker_;
    // The window's file-system object (oFso); empty once released.
    std::unique_ptr<FileSystemObject> fileSystem_;
    // The exclusion text as stored, kept byte for byte until the user edits it.
    std::string storedExclusions_;
    QString storedExclusionsShown_;
    RunOptions options_;
    // Why the stored options cannot be used for a run until they are chosen again; empty when they can.
    std::string storedOptionsRefusal_;
    bool focusGiven_ = false;
    QElapsedTimer clock_;
    // When the last run ended, by the services' clock; a click that lands just after it was meant for Stop.
    std::optional<std::int64_t> runEndedMs_;
    qint64 lastRepaint_ = -1000;
    qint64 lastYield_ = -1000;
    // The progress bar's steps from an empty card to a full one.
    static constexpr int kProgressSteps = 1000;
    // What the run under way has written, against the room it can fill.
    std::int64_t fillRoom_ = 0;
    std::int64_t bytesWritten_ = 0;
    std::int64_t songsWritten_ = 0;
    // What a run shows that is not shown yet: the status, the free space, the bar.
    bool runUnderWay_ = false;
    std::optional<std::int64_t> liveShownMs_;
    std::optional<QString> pendingStatus_;
    std::optional<QString> pendingFreeSpace_;
    bool progressStale_ = false;
    // The status text shown has been repainted at once since it was set.
    bool statusRepainted_ = false;

    QWidget central_;
    QLabel sourceHeading_{&central_};
    QLabel sourceFolder_{&central_};
    QPushButton pickSource_{&central_};
    QLabel exclusionHeading_{&central_};
    QLabel exclusionHelp_{&central_};
    QPlainTextEdit exclusions_{&central_};
    QPushButton pickExclusion_{&central_};
    QLabel ruleHeading_{&central_};
    QLineEdit rule_{&central_};
    QPushButton ruleHelp_{&central_};
    QLabel destinationHeading_{&central_};
    QLabel destinationFolder_{&central_};
    QPushButton pickDestination_{&central_};
    QPushButton openDestination_{&central_};
    QLabel freeSpaceHeading_{&central_};
    QLabel freeSpace_{&central_};
    QLabel beforeCopyingHeading_{&central_};
    QComboBox beforeCopying_{&central_};
    QLabel whenFinishedHeading_{&central_};
    QComboBox whenFinished_{&central_};
    QLabel statusHeading_{&central_};
    QLabel status_{&central_};
    QProgressBar progress_{&central_};
    QLabel summary_{&central_};
    QPushButton copyFilesButton_{&central_};
    QPushButton stopButton_{&central_};

    QMenu fileMenu_{this};
    QMenu toolMenu_{this};
    QAction startAction_{this};
    QAction webSiteAction_{this};
    QAction exitAction_{this};
    QAction desktopShortcutAction_{this};
    QAction menuShortcutAction_{this};
    QAction deleteMenuShortcutAction_{this};
    QAction lastRunReportAction_{this};
    QAction previewAction_{this};
    QAction checkCardAction_{this};
    QAction optionsAction_{this};
    QAction shuffleAction_{this};
};

}  // namespace velbrook
