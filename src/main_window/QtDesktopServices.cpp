#include "main_window/QtDesktopServices.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace velbrook {

void QtDesktopServices::MsgBox(QWidget* owner, const QString& text, bool critical) {
    QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::NoIcon, QStringLiteral("Velbrook"), text,
                    QMessageBox::Ok, owner);
    box.exec();
}

// The path and the address go to the desktop as one argument each, never through a shell.
void QtDesktopServices::OpenFolder(const QString& folder) {
    const auto host = paths_.ToHost(folder.toStdString());
    if (host) QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(*host)));
}

void QtDesktopServices::OpenWebPage(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

void QtDesktopServices::EndProgram() {
    // Settings are already on disk; nothing else may run.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace velbrook
