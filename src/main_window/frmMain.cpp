/*
 * Builds the main window, loads and saves its settings, and serves as the engine's view of the
 * user's choices and the status. The constructor only lays out and connects the controls;
 * Form_Load must follow, as it creates the file-system and shell objects that filling in the
 * controls depends on. During a run the engine calls back into Yield, which lets Qt handle events,
 * so handlers can run in the middle of engine work. EnableControls is what keeps most of them out
 * of reach until the run ends.
 */
#include "main_window/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

#include "copy_engine/Capacity.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/ShuffleCopyRun.h"
#include "main_window/AppIcon.h"
#include "copy_engine/EngineParts.h"
#include "windows_services/LosslessText.h"

namespace velbrook {

namespace {

// Places are given in twips; 15 twips are one pixel at 96 dots per inch.
QRect Twips(int left, int top, int width, int height) { return {left / 15, top / 15, width / 15, height / 15}; }

QString Text(const std::string& text) { return ToQString(text); }

constexpr const char* kRecordedCdValue = "HKCU\\Software\\Microsoft\\MediaPlayer\\Preferences\\CDRecordPath";

}  // namespace

frmMain::frmMain(FrmMainServices services)
    : services_(services), settings_(services.factory), showFolder_(services.api, services.factory) {
    // Started before anything can call Yield or RepaintStatus, which both measure their intervals
    // on this clock.
    clock_.start();
    CreateControls();
    PlaceControls();
    CreateMenus();
    ConnectHandlers();
}

frmMain::~frmMain() = default;

void frmMain::CreateControls() {
    setWindowTitle(QStringLiteral("Velbrook 1.0"));
    setWindowIcon(AppIcon());
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(11);
    setFont(font);
    setCentralWidget(&central_);
    // The fixed size comes to 555 by 439 pixels, in the same 15 twips to a pixel as the controls
    // placed on it.
    central_.setFixedSize(8325 / 15, 6585 / 15);

    const auto name = [](QObject& control, const char* objectName) { control.setObjectName(QLatin1String(objectName)); };
    name(lblSource, "lblSource");
    name(lblFolder, "lblFolder");
    name(btnRef, "btnRef");
    name(lblException, "lblException");
    name(lblException2, "lblException2");
    name(txtException, "txtException");
    name(btnRef1, "btnRef1");
    name(lblDestination, "lblDestination");
    name(lblFolder2, "lblFolder2");
    name(btnRef2, "btnRef2");
    name(cmdOpenFolder, "cmdOpenFolder");
    name(lblFreeSpaceLabel, "lblFreeSpaceLabel");
    name(lblFreeSpace, "lblFreeSpace");
    name(lblProcessOnMermory, "lblProcessOnMermory");
    name(cmbProcessOnMemory, "cmbProcessOnMemory");
    name(lblActionWhenFinished, "lblActionWhenFinished");
    name(cmbActionWhenFinished, "cmbActionWhenFinished");
    name(lblStatusLabel, "lblStatusLabel");
    name(lblStatus, "lblStatus");
    name(cmdStart, "cmdStart");
    name(cmdStop, "cmdStop");

    lblSource.setText(QStringLiteral(
        "Source Folder:Mp3 and Wma files in the following folder are copied into the destination folder."));
    // Placeholder text, replaced by a real folder in InitControls.
    lblFolder.setText(QStringLiteral("sFolder"));
    btnRef.setText(QStringLiteral("..."));
    lblException.setText(QStringLiteral(
        "Do not copy the files whose path matches the following path.(use wild card *?# )"));
    lblException2.setText(QStringLiteral(
        "(Use '/' as a delimiter to specifty multiple path. e.g. *abc*.wma/*def*.mp3/*Voicerec\\*.* )"));
    btnRef1.setText(QStringLiteral("..."));
    lblDestination.setText(QStringLiteral("Destination Folder:Specify a folder on a removal disk drive."));
    lblFolder2.setText(QStringLiteral("sFolder"));
    btnRef2.setText(QStringLiteral("..."));
    cmdOpenFolder.setText(QStringLiteral("&Open the destination Folder"));
    lblFreeSpaceLabel.setText(QStringLiteral("Disk free space"));
    lblProcessOnMermory.setText(QStringLiteral("Action before copying files."));
    lblActionWhenFinished.setText(QStringLiteral("Action when files are completely copied."));
    lblStatusLabel.setText(QStringLiteral("Description"));
    cmdStart.setText(QStringLiteral("&Copy files"));
    cmdStop.setText(QStringLiteral("&Stop"));
    // Start and Stop share one place in the window, so only one of them may be visible at a time.
    cmdStop.hide();

    for (QLabel* bordered : {&lblFolder, &lblFolder2, &lblFreeSpace, &lblStatus}) {
        bordered->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Paths and file names are shown as they are; with automatic detection, a name that looks
        // like markup could be rendered as rich text.
        bordered->setTextFormat(Qt::PlainText);
        bordered->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    lblStatus.setWordWrap(true);
    txtException.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtException.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of typing a tab character into the patterns.
    txtException.setTabChangesFocus(true);
}

void frmMain::PlaceControls() {
    // Wider than its classic 6660 twips so that no font on Linux clips the heading.
    lblSource.setGeometry(Twips(90, 165, 8085, 255));
    // The division drops fractions: 7700 twips are 513 pixels, and this label lands at 6, 31 with
    // a size of 513 by 21.
    lblFolder.setGeometry(Twips(90, 465, 7700, 315));
    btnRef.setGeometry(Twips(7875, 465, 315, 315));
    lblException.setGeometry(Twips(90, 855, 8085, 240));
    lblException2.setGeometry(Twips(90, 1080, 8085, 240));
    txtException.setGeometry(Twips(90, 1350, 7700, 990));
    btnRef1.setGeometry(Twips(7875, 1365, 315, 315));
    lblDestination.setGeometry(Twips(75, 2415, 6195, 240));
    lblFolder2.setGeometry(Twips(105, 2670, 7695, 315));
    btnRef2.setGeometry(Twips(7875, 2655, 315, 315));
    cmdOpenFolder.setGeometry(Twips(1710, 3075, 2910, 315));
    lblFreeSpaceLabel.setGeometry(Twips(4770, 3150, 1470, 240));
    lblFreeSpace.setGeometry(Twips(6330, 3090, 1515, 300));
    lblProcessOnMermory.setGeometry(Twips(75, 3555, 6780, 240));
    cmbProcessOnMemory.setGeometry(Twips(105, 3795, 7700, 315));
    lblActionWhenFinished.setGeometry(Twips(90, 4140, 6780, 240));
    cmbActionWhenFinished.setGeometry(Twips(105, 4440, 7700, 315));
    lblStatusLabel.setGeometry(Twips(90, 4875, 6195, 240));
    lblStatus.setGeometry(Twips(105, 5175, 7695, 780));
    cmdStart.setGeometry(Twips(90, 6135, 7700, 300));
    // Same rectangle as cmdStart, since EnableControls swaps one button for the other.
    cmdStop.setGeometry(Twips(90, 6135, 7700, 300));
}

void frmMain::CreateMenus() {
    mnuFile.setObjectName(QStringLiteral("mnuFile"));
    mnuFile.setTitle(QStringLiteral("&File"));
    mnuTool.setObjectName(QStringLiteral("mnuTool"));
    mnuTool.setTitle(QStringLiteral("&Tool"));
    // The caption is read as UTF-8 because "Last run report…" holds a character outside ASCII. The
    // menu does not take ownership of the action, which stays a member of the window.
    const auto entry = [](QMenu& menu, QAction& action, const char* objectName, const char* caption) {
        action.setObjectName(QLatin1String(objectName));
        action.setText(QString::fromUtf8(caption));
        menu.addAction(&action);
    };
    entry(mnuFile, mnuStart, "mnuStart", "&Start");
    entry(mnuFile, mnuWebSite, "mnuWebSite", "&Website");
    entry(mnuFile, mnuExit, "mnuExit", "&Exit");
    entry(mnuTool, mnuMakeShortCutOnDesktop, "mnuMakeShortCutOnDesktop", "Make a shortcut on &Desktop");
    entry(mnuTool, mnuMakeShortcutInStartProgram, "mnuMakeShortcutInStartProgram",
          "Make a shortcut in '&Start->Program' menu");
    entry(mnuTool, mnuDeleteShortcutInStartProgram, "mnuDeleteShortcutInStartProgram",
          "D&elete the shortcut in 'Start->Program' menu");
    entry(mnuTool, mnuLastRunReport, "mnuLastRunReport", "Last run report…");
    menuBar()->addMenu(&mnuFile);
    menuBar()->addMenu(&mnuTool);
}

void frmMain::ConnectHandlers() {
    // The button goes through cmdStart_Activated, while the menu entry below calls cmdStart_Click
    // directly.
    connect(&cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Activated(); });
    // Lets eventFilter see the button's access key before the button does.
    cmdStop.installEventFilter(this);
    connect(&mnuStart, &QAction::triggered, this, [this] { cmdStart_Click(); });
    connect(&cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(&mnuExit, &QAction::triggered, this, [this] { mnuExit_Click(); });
    connect(&btnRef, &QPushButton::clicked, this, [this] { btnRef_Click(); });
    connect(&btnRef1, &QPushButton::clicked, this, [this] { btnRef1_Click(); });
    connect(&btnRef2, &QPushButton::clicked, this, [this] { btnRef2_Click(); });
    connect(&cmdOpenFolder, &QPushButton::clicked, this, [this] { cmdOpenFolder_Click(); });
    connect(&mnuWebSite, &QAction::triggered, this, [this] { mnuWebSite_Click(); });
    connect(&mnuMakeShortCutOnDesktop, &QAction::triggered, this, [this] { mnuMakeShortCutOnDesktop_Click(); });
    connect(&mnuMakeShortcutInStartProgram, &QAction::triggered, this,
            [this] { mnuMakeShortcutInStartProgram_Click(); });
    connect(&mnuDeleteShortcutInStartProgram, &QAction::triggered, this,
            [this] { mnuDeleteShortcutInStartProgram_Click(); });
    connect(&mnuLastRunReport, &QAction::triggered, this, [this] { mnuLastRunReport_Click(); });
}

// Returns false when the program cannot go on. EndProgram goes through the desktop service, so the
// returns after it cover a service that comes back from the call. Both objects must exist before
// InitControls, which dereferences oFso and reads the stored settings.
bool frmMain::Form_Load() {
    if (services_.api.GetUserDefaultLCID() == kLocaleJapanese) {
        MsgBox(QStringLiteral("This program does not run on a Japanese computer."));
        EndProgram();
        return false;
    }
    if (!CreateFileSystemObject()) {
        MsgBox(QStringLiteral("Sorry, but this program can not run on this computer.\r\n"
                              "(Failed to create an instance of 'Scripting.FileSystemObject')"),
               true);
        EndProgram();
        return false;
    }
    if (!settings_.CreateShellObject()) {
        MsgBox(QStringLiteral("Sorry, but this program can not run on this computer.\r\n"
                              "(Failed to create an instance of 'WScript.Shell')"),
               true);
        EndProgram();
        return false;
    }
    InitControls();
    // The early returns leave only this step, so Form_Load still returns true when the destination
    // is invalid or not on a removable drive. If reading the free space throws, EnableControls is
    // skipped as well.
    TryStep([this] {
        const std::string destination = DestinationFolderText();
        if (!IsValidFolder(destination, *oFso)) return;
        if (services_.api.GetDriveTypeA(destination) != DRIVE_REMOVABLE) return;
        engine_->capacity.ShowFreeSpace();
        EnableControls(true);
    });
    return true;
}

// The engine is built only once the file-system object exists, and each successful call replaces
// the previous engine.
bool frmMain::CreateFileSystemObject() {
    oFso = services_.factory.CreateFileSystemObject(kFileSystemProgId);
    if (!oFso) return false;
    engine_ = std::make_unique<EngineParts>(*this, common_, services_.api, oFso, services_.random);
    return true;
}

// After this nothing may dereference oFso until CreateFileSystemObject has succeeded again.
void frmMain::ReleaseFileSystemObject() { oFso.reset(); }

int frmMain::ReadListPosition(std::int32_t number, int entries) {
    // A stored text that is no list position (edited by hand) falls back to the first entry.
    const QString text = Text(settings_.ReadSetting(number, "0"));
    bool ok = false;
    const int position = text.toInt(&ok);
    // -1 is accepted because a combo box reports it when nothing is selected, and
    // SaveSettingsAndRelease stores it as such. With two entries, "1" gives 1 and "-1" gives -1,
    // while "2" and "abc" give 0.
    return ok && position >= -1 && position < entries ? position : 0;
}

void frmMain::InitControls() {
    // The entries are added first because their count is the upper bound for the stored position.
    // Positions are stored, not texts, so reordering the entries would change what an existing
    // setting means.
    cmbActionWhenFinished.addItems({QStringLiteral("Do Nothing."), QStringLiteral("Terminate the program."),
                                    QStringLiteral("Terminate the program and make Windows stand-by if possible."),
                                    QStringLiteral("Terminate the program and turn off PC if possible.")});
    cmbActionWhenFinished.setCurrentIndex(ReadListPosition(2, cmbActionWhenFinished.count()));
    // A stored folder under a card's mount folder shows, and works, as the card's letter.
    lblFolder.setText(Text(services_.api.NormalizePathText(settings_.ReadSetting(0, ""))));
    // A stored folder that no longer passes the check is replaced by a default, here and for the
    // destination below.
    if (!IsValidFolder(SourceFolderText(), *oFso)) lblFolder.setText(Text(GetDefaultSourceFolder()));
    storedExclusions_ = settings_.ReadSetting(3, "");
    txtException.setPlainText(Text(storedExclusions_));
    // Read back from the box, because the box may change the text it is given: "\r\n" comes back
    // as "\n". ExclusionText compares against this form to tell whether the user has edited
    // anything.
    storedExclusionsShown_ = txtException.toPlainText();
    lblFolder2.setText(Text(services_.api.NormalizePathText(settings_.ReadSetting(1, ""))));
    if (!IsValidFolder(DestinationFolderText(), *oFso)) lblFolder2.setText(Text(GetDefaultDestinationFolder()));
    cmbProcessOnMemory.addItems({QStringLiteral("Detect music files in the destination folder and delete them."),
                                 QStringLiteral("Detect music files in the destination folder.")});
    cmbProcessOnMemory.setCurrentIndex(ReadListPosition(4, cmbProcessOnMemory.count()));
}

std::string frmMain::ProgramFolder() { return services_.api.ProgramFolder(); }

// Both a missing shell object and a failed registry read end at the program's folder. The value
// read is returned without a check that the folder exists.
std::string frmMain::GetDefaultSourceFolder() {
    try {
        if (settings_.oShell) return settings_.oShell->regread(kRecordedCdValue);
    } catch (const std::exception&) {
        // No recorded-CD folder: the program's folder stands in.
    }
    return ProgramFolder();
}

std::string frmMain::GetDefaultDestinationFolder() {
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        // The drive type is asked first, so the folder check touches removable drives only. The
        // lowest matching letter from D on wins; A to C are not tried.
        if (services_.api.GetDriveTypeA(root) == DRIVE_REMOVABLE && IsValidFolder(root, *oFso)) return root;
    }
    return ProgramFolder();
}

// True is the idle state and false the state during a run. cmbActionWhenFinished is left out, so
// it can still be changed while a run goes on. closeEvent reads the state of btnRef to tell
// whether the window is busy, so btnRef must keep changing along with the rest.
void frmMain::EnableControls(bool flag) {
    cmdStart.setVisible(flag);
    cmdStop.setVisible(!flag);
    cmdOpenFolder.setEnabled(flag);
    // Disabling the menu's own action puts the whole menu out of reach, Exit included.
    mnuFile.menuAction()->setEnabled(flag);
    mnuTool.menuAction()->setEnabled(flag);
    btnRef.setEnabled(flag);
    btnRef1.setEnabled(flag);
    btnRef2.setEnabled(flag);
    txtException.setEnabled(flag);
    cmbProcessOnMemory.setEnabled(flag);
    lblStatus.repaint();
}

void frmMain::TryStep(const std::function<void()>& step) {
    // Only exceptions derived from std::exception are swallowed; the rest of the failed step is
    // skipped and the caller carries on.
    try {
        step();
    } catch (const std::exception&) {
        // The window's handlers carry on past a failed step.
    }
}

// Each setting is written in a step of its own, so one failed write does not lose the others. The
// stop flag is raised before the objects are released, and the shell object goes last, after the
// final write. The two folders are not saved here.
void frmMain::SaveSettingsAndRelease() {
    TryStep([this] { settings_.WriteSetting(2, std::to_string(cmbActionWhenFinished.currentIndex())); });
    TryStep([this] { settings_.WriteSetting(4, std::to_string(cmbProcessOnMemory.currentIndex())); });
    TryStep([this] { settings_.WriteSetting(3, ExclusionText()); });
    common_.bStop = true;
    ReleaseFileSystemObject();
    settings_.ReleaseShellObject();
}

// The two labels hold the chosen folders themselves, so whatever is put in a label is what a run
// is given.
std::string frmMain::SourceFolderText() { return FromQString(lblFolder.text()); }
std::string frmMain::DestinationFolderText() { return FromQString(lblFolder2.text()); }
std::string frmMain::ExclusionText() {
    const QString shown = txtException.toPlainText();
    // Unedited text returns exactly as it was stored, so opening and closing the window does not
    // rewrite its line ends. Edited text is taken from the box.
    return shown == storedExclusionsShown_ ? storedExclusions_ : FromQString(shown);
}
int frmMain::ProcessOnMemoryIndex() { return cmbProcessOnMemory.currentIndex(); }
void frmMain::SetStatus(const std::string& text) { lblStatus.setText(Text(text)); }
void frmMain::SetFreeSpace(const std::string& text) { lblFreeSpace.setText(Text(text)); }
void frmMain::Yield() {
    // The engine yields thousands of times a second; a turn of the message
    // loop every few milliseconds keeps Stop and the window just as live.
    const qint64 now = clock_.elapsed();
    // After a turn at 100 ms, a call at 103 ms returns at once and one at 105 ms handles events.
    if (now - lastYield_ < 5) return;
    // Set before the events are handled, so a Yield reached from one of their handlers within 5 ms
    // returns instead of nesting another turn.
    lastYield_ = now;
    QApplication::processEvents();
}
void frmMain::EndProgram() { services_.desktop.EndProgram(); }

void frmMain::RepaintStatus() {
    // The text has not changed since the last paint; once a frame is enough to show it.
    const qint64 now = clock_.elapsed();
    // Counted apart from Yield's interval, so a turn of the message loop does not delay a repaint.
    // 16 ms allows about 60 paints a second.
    if (now - lastRepaint_ < 16) return;
    lastRepaint_ = now;
    lblStatus.repaint();
}

void frmMain::MsgBox(const QString& text, bool critical) { services_.desktop.MsgBox(this, text, critical); }

void frmMain::closeEvent(QCloseEvent* event) {
    // The close is refused every time, because the program ends through EndProgram and not by Qt
    // closing the window. While btnRef is disabled a run is under way, and the request is dropped
    // without saving or releasing anything the engine still uses.
    event->ignore();
    if (!btnRef.isEnabled()) return;
    SaveSettingsAndRelease();
    EndProgram();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The access key animates a click that lands 100 ms later, long enough for
    // a whole song to be copied; Stop is raised at once instead.
    if (watched == &cmdStop && event->type() == QEvent::Shortcut) cmdStop_Click();
    // The event still goes on to the button, so its delayed click can call cmdStop_Click a second
    // time; that handler has to bear being called twice.
    return QMainWindow::eventFilter(watched, event);
}

bool frmMain::event(QEvent* event) {
    // Focus goes to the start button on the first activation only. Later ones, such as coming back
    // from another window, leave it where the user had it.
    if (event->type() == QEvent::WindowActivate && !focusGiven_) {
        focusGiven_ = true;
        cmdStart.setFocus();
    }
    return QMainWindow::event(event);
}

}  // namespace velbrook
