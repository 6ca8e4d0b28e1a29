#include "platform/qt/QtDesktopServices.h"

#include <stdexcept>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/DesktopOpener.h"

namespace velbrook {

void QtDesktopServices::ShowMessage(const std::string& text, bool critical) {
    QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::NoIcon, QStringLiteral("Velbrook"),
                    QString::fromUtf8(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void QtDesktopServices::Open(const QString& target) {
    // With no opener on the desktop the user would otherwise see nothing happen.
    if (!OpenWithDesktop(target)) ShowMessage("Nothing on this computer opens " + target.toStdString() + ".", false);
}

void QtDesktopServices::OpenFolder(const std::string& folder) {
    const auto host = paths_.ToHost(folder);
    if (!host) return;
    const QString path = FromHostPath(*host);
    if (QDir::isAbsolutePath(path)) Open(path);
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
    // Installed on Linux, installed on Windows, and a build run in place.
    for (const char* relative : {"/../share/velbrook/guide", "/guide", "/../../guide"}) {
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
    const bool kept =
        file.open(QIODevice::WriteOnly) &&
        file.write(report.data(), static_cast<qint64>(report.size())) == static_cast<qint64>(report.size()) &&
        file.commit();
    if (!kept) throw std::runtime_error(reportPath_ + ": " + file.errorString().toStdString());
}

std::string QtDesktopServices::RunReportText() {
    QFile file(QString::fromStdString(reportPath_));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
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
