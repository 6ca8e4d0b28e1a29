#include "platform/linux/QtDesktopServices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace velbrook {

void QtDesktopServices::ShowMessage(const std::string& text, bool critical) {
    QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::NoIcon, QStringLiteral("Velbrook"),
                    QString::fromUtf8(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

namespace {

// The desktop's opener gets the folder or the address as its one argument,
// never through a shell. An absolute path or an https address cannot pass
// for one of its options.
void Open(const QString& target) { QProcess::startDetached(QStringLiteral("xdg-open"), {target}); }

}  // namespace

void QtDesktopServices::OpenFolder(const std::string& folder) {
    const auto host = paths_.ToHost(folder);
    if (host && host->starts_with('/')) Open(QString::fromLocal8Bit(QByteArray::fromStdString(*host)));
}

void QtDesktopServices::OpenWebPage(const std::string& address) {
    // A page of the program's own guide, or a page on the web; nothing else.
    const QUrl url(QString::fromStdString(address));
    const bool guidePage = url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
    if (guidePage || url.scheme() == QStringLiteral("https")) Open(url.toString(QUrl::FullyEncoded));
}

std::string QtDesktopServices::SiteBaseAddress() {
    if (guideFolder_.empty()) return {};
    return QUrl::fromLocalFile(QString::fromStdString(guideFolder_) + QStringLiteral("/"))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

std::string QtDesktopServices::FindGuideFolder(const std::string& programFolder) {
    for (const char* relative : {"/../share/velbrook/guide", "/../../guide"}) {
        const QString folder = QDir::cleanPath(QString::fromStdString(programFolder + relative));
        if (QFileInfo(folder + QStringLiteral("/index.html")).isFile()) return folder.toStdString();
    }
    return {};
}

void QtDesktopServices::SaveRunReport(const std::string& report) {
    const QString path = QString::fromStdString(reportPath_);
    QDir().mkpath(QFileInfo(path).path());
    // Written whole under another name and then renamed, so an old report is never half replaced.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(report.data(), static_cast<qint64>(report.size()));
    file.commit();
}

void QtDesktopServices::OpenRunReport() {
    if (QFileInfo::exists(QString::fromStdString(reportPath_))) Open(QString::fromStdString(reportPath_));
}

void QtDesktopServices::EndProgram() {
    // Settings are already on disk; nothing else may run.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace velbrook
