#include <QApplication>
#include <QCoreApplication>

#include "copy_engine/RandomDraw.h"
#include "main_window/MainWindow.h"
#include "platform/linux/HostObjectFactory.h"
#include "platform/linux/HostWindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "platform/linux/LogindPowerActions.h"
#include "platform/linux/QtDesktopServices.h"

int main(int argc, char* argv[]) {
    using namespace velbrook;
    QApplication application(argc, argv);
    const XdgDirs dirs = XdgDirs::FromEnvironment();
    LiveDriveTable drives(DriveSources{.driveFile = dirs.configHome + "/velbrook/drives"});
    HostWindowsApi api(drives);
    LogindPowerActions power;
    HostObjectFactory factory(drives, api, dirs);
    QtDesktopServices desktop(drives, dirs.stateHome + "/velbrook/last-run.txt",
                              QtDesktopServices::FindGuideFolder(QCoreApplication::applicationDirPath().toStdString()));
    RandomDraw random = RandomDraw::FromSystem();
    MainWindow window(MainWindowServices{api, power, factory, desktop, random});
    if (!window.Load()) return 0;
    window.show();
    return QApplication::exec();
}
