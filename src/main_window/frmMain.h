#pragma once

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <memory>

#include "common/CommonVariables.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/RunView.h"
#include "main_window/DesktopServices.h"
#include "platform/PowerApi.h"
#include "platform/WindowsApi.h"
#include "scripting/ObjectFactory.h"
#include "settings/modSettings.h"
#include "windows_services/modShowFolder.h"

namespace velbrook {

class RandomDraw;
struct EngineParts;

// What the window is built with: the platform, the scripting objects' factory,
// the desktop, and the generator the draw uses.
struct FrmMainServices {
    WindowsApi& api;
    PowerApi& power;
    ObjectFactory& factory;
    DesktopServices& desktop;
    RandomDraw& random;
};

// The program's only window. Its controls are the program's working state:
// every procedure reads the control it needs at the moment it needs it.
class frmMain : public QMainWindow, public RunView {
public:
    explicit frmMain(FrmMainServices services);
    ~frmMain() override;

    // The load handler: false when the program was refused and has ended.
    bool Form_Load();

    bool CreateFileSystemObject();
    void ReleaseFileSystemObject();
    void InitControls();
    std::string GetDefaultSourceFolder();
    std::string GetDefaultDestinationFolder();
    void EnableControls(bool flag);
    void SaveSettingsAndRelease();

    // Handlers.
    void cmdStart_Click();
    void cmdStop_Click();
    void mnuExit_Click();
    void btnRef_Click();
    void btnRef1_Click();
    void btnRef2_Click();
    void cmdOpenFolder_Click();
    void mnuMakeShortCutOnDesktop_Click();
    void mnuMakeShortcutInStartProgram_Click();
    void mnuDeleteShortcutInStartProgram_Click();
    void mnuWebSite_Click();
    void mnuLastRunReport_Click();

    // RunView.
    std::string SourceFolderText() override;
    std::string DestinationFolderText() override;
    std::string ExclusionText() override;
    int ProcessOnMemoryIndex() override;
    void SetStatus(const std::string& text) override;
    void RepaintStatus() override;
    void SetFreeSpace(const std::string& text) override;
    void Yield() override;

    // Ends the process at once; no further handler of the window runs.
    void EndProgram();

    CommonVariables& Common() { return common_; }
    modSettings& Settings() { return settings_; }
    modShowFolder& ShowFolder() { return showFolder_; }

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
    void cmdStart_Activated();
    RunOutcome RunCopyAll();
    void SaveRunReport(const RunOutcome& outcome);
    void PerformFinishingAction();
    void MsgBox(const QString& text, bool critical = false);
    void MakeShortcut(std::int16_t specialFolder);
    std::string ShortcutPath(std::int16_t specialFolder);
    std::string StartPathFor(const std::string& folder);
    void TryStep(const std::function<void()>& step);
    std::string ProgramFolder();
    int ReadListPosition(std::int32_t number, int entries);

    FrmMainServices services_;
    CommonVariables common_;
    modSettings settings_;
    modShowFolder showFolder_;
    std::unique_ptr<FileSystemObject> oFso;
    std::unique_ptr<EngineParts> engine_;
    // The exclusion text as stored, kept byte for byte until the user edits it.
    std::string storedExclusions_;
    QString storedExclusionsShown_;
    bool focusGiven_ = false;
    QElapsedTimer clock_;
    // When the last run returned; a click that lands just after it was meant for Stop.
    QElapsedTimer runEnded_;
    qint64 lastRepaint_ = -1000;
    qint64 lastYield_ = -1000;

    QWidget central_;
    QLabel lblSource{&central_};
    QLabel lblFolder{&central_};
    QPushButton btnRef{&central_};
    QLabel lblException{&central_};
    QLabel lblException2{&central_};
    QPlainTextEdit txtException{&central_};
    QPushButton btnRef1{&central_};
    QLabel lblDestination{&central_};
    QLabel lblFolder2{&central_};
    QPushButton btnRef2{&central_};
    QPushButton cmdOpenFolder{&central_};
    QLabel lblFreeSpaceLabel{&central_};
    QLabel lblFreeSpace{&central_};
    QLabel lblProcessOnMermory{&central_};
    QComboBox cmbProcessOnMemory{&central_};
    QLabel lblActionWhenFinished{&central_};
    QComboBox cmbActionWhenFinished{&central_};
    QLabel lblStatusLabel{&central_};
    QLabel lblStatus{&central_};
    QPushButton cmdStart{&central_};
    QPushButton cmdStop{&central_};

    QMenu mnuFile{this};
    QMenu mnuTool{this};
    QAction mnuStart{this};
    QAction mnuWebSite{this};
    QAction mnuExit{this};
    QAction mnuMakeShortCutOnDesktop{this};
    QAction mnuMakeShortcutInStartProgram{this};
    QAction mnuDeleteShortcutInStartProgram{this};
    QAction mnuLastRunReport{this};
};

}  // namespace velbrook
