#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DesktopServices.h"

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
    // The report cannot be kept, as on a full or read-only disk.
    bool refuseReports = false;

    void ShowMessage(const std::string& text, bool critical) override { messages.push_back({text, critical}); }
    void OpenFolder(const std::string& folder) override { openedFolders.push_back(folder); }
    void OpenWebPage(const std::string& address) override { openedPages.push_back(address); }
    std::string SiteBaseAddress() override { return "file:///usr/share/velbrook/guide/"; }
    void SaveRunReport(const std::string& report) override {
        if (refuseReports) throw std::runtime_error("last-run.txt: No space left on device");
        reports.push_back(report);
    }
    std::string RunReportText() override { return reports.empty() ? std::string{} : reports.back(); }
    void OpenRunReport() override { ++reportOpened; }
    void EndProgram() override { ended = true; }
};

}  // namespace velbrook::test
