#pragma once

#include <string>
#include <vector>

#include "main_window/DesktopServices.h"

namespace velbrook::test {

// Records what the window asks of the desktop instead of doing it.
class RecordingDesktop : public DesktopServices {
public:
    struct Message {
        std::string text;
        bool critical;
    };
    std::vector<Message> messages;
    std::vector<std::string> openedFolders;
    std::vector<std::string> openedPages;
    std::vector<std::string> reports;
    int reportOpened = 0;
    bool ended = false;

    void ShowMessage(QWidget*, const QString& text, bool critical) override {
        messages.push_back({text.toStdString(), critical});
    }
    void OpenFolder(const QString& folder) override { openedFolders.push_back(folder.toStdString()); }
    void OpenWebPage(const QString& address) override { openedPages.push_back(address.toStdString()); }
    QString SiteBaseAddress() override { return QStringLiteral("file:///usr/share/velbrook/guide/"); }
    void SaveRunReport(const std::string& report) override { reports.push_back(report); }
    void OpenRunReport() override { ++reportOpened; }
    void EndProgram() override { ended = true; }
};

}  // namespace velbrook::test
