/*
 * Builds the window with its controls at fixed places, fills it from the stored settings and shows
 * a run's progress in it. The constructor only makes and connects the controls; Load has to
 * follow, since it creates the file-system and shell objects that InitControls works with. Reports
 * of a run do not write to the controls themselves: they leave a pending text or a stale mark,
 * ShowLive decides whether it is time, and RefreshLive shows the latest. SaveSettingsAndRelease
 * belongs at the very end, as both objects are gone after it.
 */
#include "main_window/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <utility>

#include "common/PathText.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/FillRun.h"
#include "copy_engine/SongQuery.h"
#include "main_window/AppIcon.h"
#include "main_window/LosslessText.h"
#include "main_window/RunSummary.h"
#include "platform/common/DriveRoots.h"
#include "settings/StoredRunOptions.h"

namespace velbrook {

namespace {

// Places are given in twips; 15 twips are one pixel at 96 dots per inch.
QRect Twips(int left, int top, int width, int height) { return {left / 15, top / 15, width / 15, height / 15}; }

// What the status line says of each step of a run.
constexpr const char* kChoicesNotSaved = "The window's choices could not be saved for the next start of Velbrook.";
constexpr const char* kSearching = "Searching for mp3 files and wma files in the source folder.";
constexpr const char* kDeleting = "Deleting mp3 files and wma files in the destination folder.";
constexpr const char* kDeletingFile = "転送先ファイルのmp3,wmaファイルを削除中";
constexpr const char* kProcessing = "Processing... Wait for a while.";
constexpr const char* kCopyingNew = "Copying non-duplicable file...";
constexpr const char* kCopyingKnown = "Copying duplicable file...";

// The line break puts the path on a line of its own below the step.
std::string Naming(const char* step, const std::string& path) { return std::string(step) + "\r\n" + path; }

}  // namespace

MainWindow::MainWindow(MainWindowServices services)
    : services_(services), settings_(services.host.factory), picker_(services.host.api, services.host.factory) {
    // Yield and RepaintStatus measure their pauses on this clock, so it has to run before either
    // is called.
    clock_.start();
    CreateControls();
    PlaceControls();
    CreateMenus();
    ConnectHandlers();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
    setWindowTitle(QStringLiteral("Velbrook 1.0"));
    setWindowIcon(AppIcon());
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    // A size in pixels does not grow with the screen's dots per inch, and neither do the fixed
    // places the texts have to fit.
    font.setPixelSize(11);
    setFont(font);
    setCentralWidget(&central_);
    central_.setFixedSize(8325 / 15, 7680 / 15);
    // The controls have fixed places: the window keeps its size rather than leave them in a corner.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Object names are what findChild and style sheets know a control by, so a changed name breaks
    // whatever looks the control up.
    const auto name = [](QObject& control, const char* objectName) {
        control.setObjectName(QLatin1String(objectName));
    };
    name(sourceHeading_, "lblSource");
    name(sourceFolder_, "lblFolder");
    name(pickSource_, "btnRef");
    name(exclusionHeading_, "lblException");
    name(exclusionHelp_, "lblException2");
    name(exclusions_, "txtException");
    name(pickExclusion_, "btnRef1");
    name(ruleHeading_, "lblRule");
    name(rule_, "txtRule");
    name(ruleHelp_, "btnRuleHelp");
    name(destinationHeading_, "lblDestination");
    name(destinationFolder_, "lblFolder2");
    name(pickDestination_, "btnRef2");
    name(openDestination_, "cmdOpenFolder");
    name(freeSpaceHeading_, "lblFreeSpaceLabel");
    name(freeSpace_, "lblFreeSpace");
    name(beforeCopyingHeading_, "lblProcessOnMermory");
    name(beforeCopying_, "cmbProcessOnMemory");
    name(whenFinishedHeading_, "lblActionWhenFinished");
    name(whenFinished_, "cmbActionWhenFinished");
    name(statusHeading_, "lblStatusLabel");
    name(status_, "lblStatus");
    name(progress_, "prgCopy");
    name(summary_, "lblSummary");
    name(copyFilesButton_, "cmdStart");
    name(stopButton_, "cmdStop");

    sourceHeading_.setText(QStringLiteral(
        "Source Folder:Mp3 and Wma files in the following folder are copied into the destination folder."));
    // Stands here only until InitControls puts in the stored folder or a default one.
    sourceFolder_.setText(QStringLiteral("sFolder"));
    pickSource_.setText(QStringLiteral("..."));
    exclusionHeading_.setText(
        QStringLiteral("Do not copy the files whose path matches the following path.(use wild card *?# )"));
    exclusionHelp_.setText(
        QStringLiteral("(Use '/' as a delimiter to specifty multiple path. e.g. *abc*.wma/*def*.mp3/*Voicerec\\*.* )"));
    pickExclusion_.setText(QStringLiteral("..."));
    ruleHeading_.setText(QStringLiteral("Copy only the songs whose tags meet this rule (empty: every song)."));
    rule_.setPlaceholderText(QStringLiteral("e.g. genre:rock year:1990..1999 rating:>=3 -artist:Live"));
    ruleHelp_.setText(QStringLiteral("?"));
    ruleHelp_.setToolTip(QString::fromUtf8(SongQuery::Help()));
    destinationHeading_.setText(QStringLiteral("Destination Folder:Specify a folder on a removal disk drive."));
    destinationFolder_.setText(QStringLiteral("sFolder"));
    pickDestination_.setText(QStringLiteral("..."));
    openDestination_.setText(QStringLiteral("&Open the destination Folder"));
    freeSpaceHeading_.setText(QStringLiteral("Disk free space"));
    beforeCopyingHeading_.setText(QStringLiteral("Action before copying files."));
    whenFinishedHeading_.setText(QStringLiteral("Action when files are completely copied."));
    statusHeading_.setText(QStringLiteral("Description"));
    copyFilesButton_.setText(QStringLiteral("&Copy files"));
    stopButton_.setText(QStringLiteral("&Stop"));
    // Stop lies on the same rectangle as Copy files, so just one of the two may be visible;
    // EnableControls swaps them.
    stopButton_.hide();

    for (QLabel* bordered : {&sourceFolder_, &destinationFolder_, &freeSpace_, &status_}) {
        bordered->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // By default a label guesses whether its text is markup, and a folder named "<b>x</b>"
        // would lose its tags on the screen.
        bordered->setTextFormat(Qt::PlainText);
        bordered->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    status_.setWordWrap(true);
    summary_.setTextFormat(Qt::PlainText);
    // The bar counts steps rather than bytes because it takes int values, which the bytes of a
    // card can exceed; RefreshLive scales them.
    progress_.setRange(0, kProgressSteps);
    progress_.setValue(0);
    progress_.setTextVisible(true);
    // An empty format keeps the bar without text until RefreshLive has figures for it.
    progress_.setFormat(QString());
    exclusions_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    exclusions_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of typing a tab character into the patterns.
    exclusions_.setTabChangesFocus(true);
}

// Each place is divided by 15 in whole numbers: Twips(7875, 465, 315, 315) is a square of 21
// pixels at 525, 31, and a width of 7700 becomes 513, the rest being dropped. A control moved here
// has to stay within the 555 by 512 pixels that CreateControls gives the central widget.
void MainWindow::PlaceControls() {
    // Wider than its classic 6660 twips so that no font on Linux clips the heading.
    sourceHeading_.setGeometry(Twips(90, 165, 8085, 255));
    sourceFolder_.setGeometry(Twips(90, 465, 7700, 315));
    pickSource_.setGeometry(Twips(7875, 465, 315, 315));
    exclusionHeading_.setGeometry(Twips(90, 855, 8085, 240));
    exclusionHelp_.setGeometry(Twips(90, 1080, 8085, 240));
    exclusions_.setGeometry(Twips(90, 1350, 7700, 990));
    pickExclusion_.setGeometry(Twips(7875, 1365, 315, 315));
    ruleHeading_.setGeometry(Twips(90, 2385, 8085, 240));
    rule_.setGeometry(Twips(90, 2625, 7700, 315));
    ruleHelp_.setGeometry(Twips(7875, 2625, 315, 315));
    destinationHeading_.setGeometry(Twips(75, 3015, 6195, 240));
    destinationFolder_.setGeometry(Twips(105, 3270, 7695, 315));
    pickDestination_.setGeometry(Twips(7875, 3255, 315, 315));
    openDestination_.setGeometry(Twips(1710, 3675, 2910, 315));
    freeSpaceHeading_.setGeometry(Twips(4770, 3750, 1470, 240));
    freeSpace_.setGeometry(Twips(6330, 3690, 1515, 300));
    beforeCopyingHeading_.setGeometry(Twips(75, 4155, 6780, 240));
    beforeCopying_.setGeometry(Twips(105, 4395, 7700, 315));
    whenFinishedHeading_.setGeometry(Twips(90, 4740, 6780, 240));
    whenFinished_.setGeometry(Twips(105, 5040, 7700, 315));
    statusHeading_.setGeometry(Twips(90, 5475, 6195, 240));
    status_.setGeometry(Twips(105, 5775, 7695, 780));
    progress_.setGeometry(Twips(105, 6615, 7695, 255));
    summary_.setGeometry(Twips(105, 6915, 7695, 255));
    copyFilesButton_.setGeometry(Twips(90, 7230, 7700, 300));
    stopButton_.setGeometry(Twips(90, 7230, 7700, 300));
}

void MainWindow::CreateMenus() {
    fileMenu_.setObjectName(QStringLiteral("mnuFile"));
    fileMenu_.setTitle(QStringLiteral("&File"));
    toolMenu_.setObjectName(QStringLiteral("mnuTool"));
    toolMenu_.setTitle(QStringLiteral("&Tool"));
    // Captions go through UTF-8 because some hold "…", which Latin-1 lacks; the object names are
    // plain ASCII. The menu does not take ownership of an action added this way.
    const auto entry = [](QMenu& menu, QAction& action, const char* objectName, const char* caption) {
        action.setObjectName(QLatin1String(objectName));
        action.setText(QString::fromUtf8(caption));
        menu.addAction(&action);
    };
    entry(fileMenu_, startAction_, "mnuStart", "&Start");
    entry(fileMenu_, webSiteAction_, "mnuWebSite", "&Website");
    entry(fileMenu_, exitAction_, "mnuExit", "&Exit");
    exitAction_.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    entry(toolMenu_, desktopShortcutAction_, "mnuMakeShortCutOnDesktop", "Make a shortcut on &Desktop");
    entry(toolMenu_, menuShortcutAction_, "mnuMakeShortcutInStartProgram", "Make a shortcut in '&Start->Program' menu");
    entry(toolMenu_, deleteMenuShortcutAction_, "mnuDeleteShortcutInStartProgram",
          "D&elete the shortcut in 'Start->Program' menu");
    entry(toolMenu_, previewAction_, "mnuPreview", "&Preview…");
    entry(toolMenu_, shuffleAction_, "mnuShuffle", "S&huffle the card");
    entry(toolMenu_, checkCardAction_, "mnuCheckCard", "&Check the card…");
    entry(toolMenu_, lastRunReportAction_, "mnuLastRunReport", "Last run &report…");
    entry(toolMenu_, optionsAction_, "mnuOptions", "&Options…");
    menuBar()->addMenu(&fileMenu_);
    menuBar()->addMenu(&toolMenu_);
}

// Each connection names the window as its context, so Qt drops it when the window is destroyed and
// no handler runs on a dead window.
void MainWindow::ConnectHandlers() {
    connect(&copyFilesButton_, &QPushButton::clicked, this, [this] { CopyFilesActivated(); });
    // Lets eventFilter see the access key of Stop before the button itself handles it.
    stopButton_.installEventFilter(this);
    connect(&startAction_, &QAction::triggered, this, [this] { CopyFilesClicked(); });
    connect(&stopButton_, &QPushButton::clicked, this, [this] { StopClicked(); });
    connect(&exitAction_, &QAction::triggered, this, [this] { ExitChosen(); });
    connect(&pickSource_, &QPushButton::clicked, this, [this] { PickSource(); });
    connect(&pickExclusion_, &QPushButton::clicked, this, [this] { PickExclusion(); });
    connect(&ruleHelp_, &QPushButton::clicked, this, [this] { ShowMessage(QString::fromUtf8(SongQuery::Help())); });
    connect(&pickDestination_, &QPushButton::clicked, this, [this] { PickDestination(); });
    connect(&openDestination_, &QPushButton::clicked, this, [this] { OpenDestination(); });
    connect(&webSiteAction_, &QAction::triggered, this, [this] { OpenWebSite(); });
    connect(&desktopShortcutAction_, &QAction::triggered, this, [this] { MakeDesktopShortcut(); });
    connect(&menuShortcutAction_, &QAction::triggered, this, [this] { MakeMenuShortcut(); });
    connect(&deleteMenuShortcutAction_, &QAction::triggered, this, [this] { DeleteMenuShortcut(); });
    connect(&lastRunReportAction_, &QAction::triggered, this, [this] { OpenLastRunReport(); });
    connect(&previewAction_, &QAction::triggered, this, [this] { ShowPreview(); });
    connect(&optionsAction_, &QAction::triggered, this, [this] { ChooseOptions(); });
    connect(&shuffleAction_, &QAction::triggered, this, [this] { ShuffleCard(); });
    connect(&checkCardAction_, &QAction::triggered, this, [this] { CheckTheCard(); });
}

// Returns false once the user has been told why and EndProgram has been called; the controls are
// not filled then, so the caller must not go on to use the window. The two objects come before
// InitControls because FileSystem() throws without the first and the default folders are looked up
// through the second.
bool MainWindow::Load() {
    if (services_.host.api.GetUserDefaultLCID() == kLocaleJapanese) {
        ShowMessage(QStringLiteral("This program does not run on a Japanese computer."));
        EndProgram();
        return false;
    }
    if (!CreateFileSystemObject()) {
        ShowMessage(QStringLiteral("Sorry, but this program can not run on this computer.\r\n"
                                   "(Failed to create an instance of 'Scripting.FileSystemObject')"),
                    true);
        EndProgram();
        return false;
    }
    if (!settings_.CreateShellObject()) {
        ShowMessage(QStringLiteral("Sorry, but this program can not run on this computer.\r\n"
                                   "(Failed to create an instance of 'WScript.Shell')"),
                    true);
        EndProgram();
        return false;
    }
    InitControls();
    // A failure in here, such as a card pulled out between two of the checks, costs only the
    // free-space figure: Load still succeeds and the window opens.
    TryStep([this] {
        const std::string destination = DestinationFolderText();
        if (!IsValidFolder(destination, FileSystem())) return;
        // Any folder of a card shows the card's free space.
        if (services_.host.api.GetDriveTypeA(DriveRoot(destination)) != DRIVE_REMOVABLE) return;
        ShowFreeSpace();
        EnableControls(true);
    });
    return true;
}

// Tells by its result whether the factory delivered an object, so that Load can explain a failure
// instead of meeting an exception later.
bool MainWindow::CreateFileSystemObject() {
    fileSystem_ = services_.host.factory.CreateFileSystemObject(kFileSystemProgId);
    return fileSystem_ != nullptr;
}

void MainWindow::ReleaseFileSystemObject() { fileSystem_.reset(); }

// The reference is good only until ReleaseFileSystemObject; asking again after that throws
// ScriptingError instead of following a null pointer.
FileSystemObject& MainWindow::FileSystem() {
    if (!fileSystem_) throw ScriptingError("The file-system object has been released");
    return *fileSystem_;
}

// Takes the same way as a run's own reports: outside a run the figure appears at once, during one
// with the next refresh.
void MainWindow::ShowFreeSpace() { FreeSpace(CardFreeSpaceMB(services_.host.api, DestinationFolderText())); }

int MainWindow::ReadListPosition(std::int32_t number, int entries) {
    // A stored text that is no list position (edited by hand) falls back to the first entry.
    const QString text = ToQString(settings_.ReadSetting(number, "0"));
    bool ok = false;
    const int position = text.toInt(&ok);
    // -1 is allowed because it is Qt's index for "nothing selected", which SaveSettingsAndRelease
    // can have written. With 4 entries "3" and "-1" are kept, while "4", "-2" and "abc" all give
    // 0.
    return ok && position >= -1 && position < entries ? position : 0;
}

void MainWindow::InitControls() {
    // The position in this list is what gets stored, so a new entry belongs at the end: inserted
    // earlier, it would change the meaning of choices already saved. The entries also have to be
    // in place before the index is set, since count() is the limit it is checked against.
    whenFinished_.addItems({QStringLiteral("Do Nothing."), QStringLiteral("Terminate the program."),
                            QStringLiteral("Terminate the program and make Windows stand-by if possible."),
                            QStringLiteral("Terminate the program and turn off PC if possible.")});
    whenFinished_.setCurrentIndex(ReadListPosition(kWhenFinishedSetting, whenFinished_.count()));
    // A stored folder under a card's mount folder shows, and works, as the card's letter.
    sourceFolder_.setText(
        ToQString(services_.host.api.NormalizePathText(settings_.ReadSetting(kSourceFolderSetting, ""))));
    // A stored folder that no longer exists, or was never stored, gives way to a default, so the
    // window does not open on a dead path.
    if (!IsValidFolder(SourceFolderText(), FileSystem())) sourceFolder_.setText(ToQString(GetDefaultSourceFolder()));
    storedExclusions_ = settings_.ReadSetting(kExclusionsSetting, "");
    exclusions_.setPlainText(ToQString(storedExclusions_));
    // Read back from the box rather than kept from before, because the box may change the text: a
    // stored "a\r\nb" comes back as "a\nb". ExclusionText compares with this form to tell whether
    // anything was edited.
    storedExclusionsShown_ = exclusions_.toPlainText();
    rule_.setText(ToQString(settings_.ReadSetting(kRuleSetting, "")));
    destinationFolder_.setText(
        ToQString(services_.host.api.NormalizePathText(settings_.ReadSetting(kDestinationFolderSetting, ""))));
    if (!IsValidFolder(DestinationFolderText(), FileSystem()))
        destinationFolder_.setText(ToQString(GetDefaultDestinationFolder()));
    // Here too the position counts: it is stored, and Request passes it to the run as a bare
    // number.
    beforeCopying_.addItems({QStringLiteral("Detect music files in the destination folder and delete them."),
                             QStringLiteral("Detect music files in the destination folder."),
                             QStringLiteral("Detect music files and replace the oldest share of Velbrook's.")});
    beforeCopying_.setCurrentIndex(ReadListPosition(kBeforeCopyingSetting, beforeCopying_.count()));
    options_ = ReadRunOptions(settings_);
    storedOptionsRefusal_ = StoredCountOutOfRange(settings_);
}

std::string MainWindow::ProgramFolder() { return services_.host.api.ProgramFolder(); }

// Tries the recorded music folder, then the home folder, then settles for the program's folder,
// which is returned unchecked. Each lookup has a try of its own, so a registry value that cannot
// be read does not keep the home folder from being tried.
std::string MainWindow::GetDefaultSourceFolder() {
    try {
        if (settings_.Shell()) {
            const std::string music = settings_.Shell()->regread(kRecordedCdValue);
            if (IsValidFolder(music, FileSystem())) return music;
        }
    } catch (const std::exception&) {
        // No music folder: the home folder stands in.
    }
    try {
        if (settings_.Shell()) {
            const std::string home = settings_.Shell()->specialfolders(ShellObject::kProfileFolder);
            if (IsValidFolder(home, FileSystem())) return home;
        }
    } catch (const std::exception&) {
        // No home folder either: the program's folder stands in.
    }
    return ProgramFolder();
}

std::string MainWindow::GetDefaultDestinationFolder() {
    // The roots are compared as text: "C:\" sorts before "D:" and is skipped, while "D:\" sorts
    // after it, being longer, and is considered. The first removable drive with a valid root wins.
    for (const auto& root : LogicalDriveRoots(services_.host.api)) {
        // A:, B: and C: are the computer's own.
        if (root < "D:") continue;
        if (services_.host.api.GetDriveTypeA(root) == DRIVE_REMOVABLE && IsValidFolder(root, FileSystem())) return root;
    }
    return ProgramFolder();
}

// With true the choices are open and Copy files shows; with false they are locked and Stop takes
// its place. closeEvent reads this state from pickSource_, so that button has to stay in the list.
// whenFinished_ is not in it and is left as it is.
void MainWindow::EnableControls(bool flag) {
    copyFilesButton_.setVisible(flag);
    stopButton_.setVisible(!flag);
    openDestination_.setEnabled(flag);
    // Disabling the menu's own action greys the whole menu in the bar, without touching its
    // entries one by one.
    fileMenu_.menuAction()->setEnabled(flag);
    toolMenu_.menuAction()->setEnabled(flag);
    pickSource_.setEnabled(flag);
    pickExclusion_.setEnabled(flag);
    pickDestination_.setEnabled(flag);
    exclusions_.setEnabled(flag);
    rule_.setEnabled(flag);
    ruleHelp_.setEnabled(flag);
    beforeCopying_.setEnabled(flag);
    // Painted at once, because a caller that goes straight on to long work gives the message loop
    // no turn to do it.
    status_.repaint();
}

// Swallows the error but undoes nothing: what the step did before it threw stays done. Use
// TryOrTell where the user should hear of the failure.
void MainWindow::TryStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception&) {
        // The window's handlers carry on past a failed step.
    }
}

void MainWindow::TryOrTell(const std::function<void()>& step, const char* what) {
    try {
        step();
    } catch (const std::exception& error) {
        // The error's text may contain a path with bytes that are not UTF-8, so it goes through
        // ToQString, while the fixed text in front is plain UTF-8.
        ShowMessage(QString::fromUtf8(what) + QStringLiteral("\r\n") + ToQString(error.what()));
    }
}

// Saves first and releases afterwards, whatever happened to the saving. The window can do no more
// work with files after this call, as FileSystem() throws from then on.
void MainWindow::SaveSettingsAndRelease(bool tellFailure) {
    std::string failure;
    const std::pair<SettingNumber, std::string> choices[] = {
        {kWhenFinishedSetting, std::to_string(whenFinished_.currentIndex())},
        {kBeforeCopyingSetting, std::to_string(beforeCopying_.currentIndex())},
        {kExclusionsSetting, ExclusionText()},
        {kRuleSetting, RuleText()}};
    for (const auto& [number, text] : choices) {
        // Each choice is tried separately, so one that cannot be written does not cost the others;
        // only the first error is kept for the message.
        try {
            settings_.WriteSetting(number, text);
        } catch (const std::exception& error) {
            if (failure.empty()) failure = error.what();
        }
    }
    if (tellFailure && !failure.empty()) {
        ShowMessage(QString::fromUtf8(kChoicesNotSaved) + QStringLiteral("\r\n") + ToQString(failure));
    }
    stop_.raised = true;
    ReleaseFileSystemObject();
    settings_.ReleaseShellObject();
}

// A byte that is no UTF-8 is shown as an escape of its own; an edit can bring
// two together that read as one character (the halves of "é"). The bytes
// are what the run uses, so the box shows what they read as.
void MainWindow::ShowExclusionsAsRead() {
    const QString shown = exclusions_.toPlainText();
    const QString read = ToQString(FromQString(shown));
    // For example U+DCC3 and U+DCA9 brought together become the bytes C3 A9, which read as "é". An
    // unedited box is left alone, since a changed text would no longer match
    // storedExclusionsShown_ and the stored bytes would be lost.
    if (shown != storedExclusionsShown_ && read != shown) exclusions_.setPlainText(read);
}

std::string MainWindow::SourceFolderText() { return FromQString(sourceFolder_.text()); }
std::string MainWindow::DestinationFolderText() { return FromQString(destinationFolder_.text()); }
std::string MainWindow::RuleText() { return FromQString(rule_.text()); }
// An untouched box gives back the stored bytes exactly, with line ends the box itself does not
// keep; only an edited text is converted from what is shown.
std::string MainWindow::ExclusionText() {
    const QString shown = exclusions_.toPlainText();
    return shown == storedExclusionsShown_ ? storedExclusions_ : FromQString(shown);
}
// The values are matched to the fields of RunRequest by position, so their order has to follow its
// declaration.
RunRequest MainWindow::Request() {
    return {SourceFolderText(),
            DestinationFolderText(),
            ExclusionText(),
            beforeCopying_.currentIndex(),
            options_,
            RuleText(),
            Pinned()};
}
// A text still pending is overwritten, so of several reports between two refreshes only the last
// is seen.
void MainWindow::SetStatus(const std::string& text) {
    pendingStatus_ = ToQString(text);
    ShowLive();
}
void MainWindow::SearchingFolder(const std::string& folder) { SetStatus(Naming(kSearching, folder)); }
void MainWindow::ReadingTags(std::int64_t known, std::int64_t songs) {
    SetStatus("Reading the songs' tags: " + std::to_string(known) + " of " + std::to_string(songs) + ".");
}
void MainWindow::SurveyingCard() { SetStatus(kDeleting); }
void MainWindow::DeletingSong(const std::string& path) { SetStatus(Naming(kDeletingFile, path)); }
void MainWindow::Drawing() { SetStatus(kProcessing); }
void MainWindow::SongStarted(CopyPhase phase, const std::string& source) {
    SetStatus(Naming(phase == CopyPhase::NewToTheCard ? kCopyingNew : kCopyingKnown, source));
}
// An empty text is still a pending one, unlike nullopt, so the next refresh clears the status
// line.
void MainWindow::StepDone() { SetStatus(""); }
void MainWindow::FreeSpace(std::optional<std::int32_t> megabytes) {
    // Without a figure an empty text is left pending, which wipes the old number instead of
    // letting it stand; 512 shows as " 512 MB".
    pendingFreeSpace_ = megabytes ? QStringLiteral(" %1 MB").arg(*megabytes) : QString();
    ShowLive();
}
// Sets the total that the bar and its text measure the written bytes against.
void MainWindow::FillRoom(std::int64_t bytes) {
    fillRoom_ = bytes;
    progressStale_ = true;
    ShowLive();
}
// Takes the bytes added since the last call, not a running total, which would be counted again and
// again.
void MainWindow::BytesWritten(std::int64_t bytes) {
    bytesWritten_ += bytes;
    progressStale_ = true;
    ShowLive();
}
// Counts the song only. Its size is ignored here because bytesWritten_ grows through BytesWritten,
// and adding it would count the same bytes twice.
void MainWindow::SongWritten(const std::string&, const std::string&, std::int64_t) {
    ++songsWritten_;
    progressStale_ = true;
    ShowLive();
}
void MainWindow::ShowLive() {
    // Each paint waits on the display server: painted with every song and
    // chunk, the status and the figures cost a copy onto a fast card a
    // twentieth of its time. Ten times a second, the latest of each, reads as well.
    constexpr std::int64_t kLiveIntervalMs = 100;
    // Shown at 1000 ms, a report at 1060 only stays pending, and one at 1100 is shown. The first
    // report finds no time in liveShownMs_ and passes at once, as does each one outside a run.
    if (!runUnderWay_ || !liveShownMs_ || services_.milliseconds() - *liveShownMs_ >= kLiveIntervalMs) RefreshLive();
}
// Touches the controls, so it has to run on the window's thread, and so do the reports that lead
// here. Every pending value is taken out as it is shown, so a later call without news changes
// nothing.
void MainWindow::RefreshLive() {
    liveShownMs_ = services_.milliseconds();
    if (pendingStatus_) {
        status_.setText(*std::exchange(pendingStatus_, std::nullopt));
        // Marks the new text as not yet painted, which is what RepaintStatus goes by.
        statusRepainted_ = false;
    }
    if (pendingFreeSpace_) freeSpace_.setText(*std::exchange(pendingFreeSpace_, std::nullopt));
    if (!std::exchange(progressStale_, false)) return;
    // A room of 0 would be divided by below; at least 1 keeps that from happening before FillRoom
    // has been called or when nothing fits.
    const std::int64_t room = std::max<std::int64_t>(fillRoom_, 1);
    // Multiplied before dividing: 100 of 400 bytes give a quarter of the steps, where 100 / 400 on
    // its own would already be 0. The limit holds the bar at full when more is written than the
    // room announced.
    progress_.setValue(static_cast<int>(std::min<std::int64_t>(kProgressSteps, bytesWritten_ * kProgressSteps / room)));
    const std::string songs = std::to_string(songsWritten_) + (songsWritten_ == 1 ? " song, " : " songs, ");
    // Shows the room as reported, not the value raised to 1 for the division.
    progress_.setFormat(ToQString(songs + MegabytesText(bytesWritten_) + " of " + MegabytesText(fillRoom_)));
}
void MainWindow::Yield() {
    // The engine yields thousands of times a second; a turn of the message
    // loop every few milliseconds keeps Stop and the window just as live.
    const qint64 now = clock_.elapsed();
    if (now - lastYield_ < 5) return;
    // Noted before the events run, so a handler that comes back into Yield within 5 ms returns at
    // once instead of starting another turn.
    lastYield_ = now;
    // Reports that came too early for ShowLive get another chance here, so the last one appears
    // even when no new report follows it.
    if (pendingStatus_ || pendingFreeSpace_ || progressStale_) ShowLive();
    // Handlers such as StopClicked and closeEvent run inside this call, so the caller has to
    // expect the window's state to have changed when it returns.
    QApplication::processEvents();
}
void MainWindow::EndProgram() { services_.host.desktop.EndProgram(); }

// Paints the status line directly, without waiting for the message loop, for moments when the
// engine is about to be busy.
void MainWindow::RepaintStatus() {
    // A text already painted needs no paint; a new one, once a frame is enough to show it.
    if (pendingStatus_) ShowLive();
    if (statusRepainted_) return;
    const qint64 now = clock_.elapsed();
    // Leaving here keeps statusRepainted_ false, so the text is not forgotten: a later call paints
    // it.
    if (now - lastRepaint_ < 16) return;
    lastRepaint_ = now;
    statusRepainted_ = true;
    status_.repaint();
}

void MainWindow::ShowMessage(const QString& text, bool critical) {
    services_.host.desktop.ShowMessage(FromQString(text), critical);
}

// The event is refused in every case, as the program ends through EndProgram and not by Qt closing
// the window. While the choices are locked nothing else happens; otherwise saving has to come
// first, because the process may not outlast EndProgram.
void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!pickSource_.isEnabled()) return;
    SaveSettingsAndRelease(true);
    EndProgram();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The access key animates a click that lands 100 ms later, long enough for
    // a whole song to be copied; Stop is raised at once instead.
    if (watched == &stopButton_ && event->type() == QEvent::Shortcut) StopClicked();
    // The event still goes on to the button, whose own click can follow, so StopClicked has to
    // bear being called twice for one key press.
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !focusGiven_) {
        // Only the first activation moves the focus to the copy button; coming back from another
        // window leaves it where the user had it.
        focusGiven_ = true;
        copyFilesButton_.setFocus();
    }
    return QMainWindow::event(event);
}

}  // namespace velbrook
