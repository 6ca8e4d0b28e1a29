#include <QApplication>
#include <QCoreApplication>

#include "copy_engine/RandomDraw.h"
#include "main_window/QtDesktopServices.h"
#include "main_window/MainWindow.h"
#include "platform/linux/HostWindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "platform/linux/LogindPowerActions.h"
#include "scripting/host/HostObjectFactory.h"

int main(int argc, char* argv[]) {
    using namespace velbrook;
    QApplication application(argc, argv);
    LiveDriveTable drives(DriveSources{.driveFile = DriveTable::DefaultDriveFile()});
    HostWindowsApi api(drives);
    LogindPowerActions power;
    const XdgDirs dirs = XdgDirs::FromEnvironment();
    HostObjectFactory factory(drives, api, dirs);
    QtDesktopServices desktop(drives, dirs.stateHome + "/velbrook/last-run.txt",
                              QtDesktopServices::FindGuideFolder(QCoreApplication::applicationDirPath().toStdString()));
    RandomDraw random = RandomDraw::FromSystem();
    MainWindow window(MainWindowServices{api, power, factory, desktop, random});
    if (!window.Load()) return 0;
    window.show();
    return QApplication::exec();
}
