#include "main_window/QtDesktopServices.h"

#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace velbrook {

void QtDesktopServices::MsgBox(QWidget* owner, const QString& text, bool critical) {
    QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::NoIcon, QStringLiteral("Velbrook"), text,
                    QMessageBox::Ok, owner);
    box.exec();
}

namespace {

// The desktop's opener gets the folder or the address as its one argument,
// never through a shell. An absolute path or an https address cannot pass
// for one of its options.
void Open(const QString& target) { QProcess::startDetached(QStringLiteral("xdg-open"), {target}); }

}  // namespace

void QtDesktopServices::OpenFolder(const QString& folder) {
    const auto host = paths_.ToHost(folder.toStdString());
    if (host && host->starts_with('/')) Open(QString::fromStdString(*host));
}

void QtDesktopServices::OpenWebPage(const QString& address) {
    if (QUrl(address).scheme() == QStringLiteral("https")) Open(address);
}

void QtDesktopServices::EndProgram() {
    // Settings are already on disk; nothing else may run.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace velbrook
