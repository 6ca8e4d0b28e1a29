/*
 * Creates the Qt application before any widget, then the host and the window that uses its
 * services. A refused load returns 0 without showing the window.
 */
#include <QApplication>

#include "copy_engine/RandomDraw.h"
#include "main_window/MainWindow.h"
#include "platform/NativeHost.h"

int main(int argc, char* argv[]) {
    using namespace velbrook;
    QApplication application(argc, argv);
    NativeHost host;
    RandomDraw random = RandomDraw::FromSystem();
    MainWindow window(
        MainWindowServices{host.Api(), host.Power(), host.Factory(), host.Desktop(), random, &host.History()});
    if (!window.Load()) return 0;
    window.show();
    return QApplication::exec();
}
