#pragma once

#include <QString>
#include <string>

#include "platform/DesktopServices.h"
#include "platform/PathMap.h"

namespace velbrook {

// The real desktop: QMessageBox, the system's opener, and _Exit. The run report is a
// text file at `reportPath`; the web pages are the user guide in `guideFolder`.
class QtDesktopServices : public DesktopServices {
public:
    QtDesktopServices(const PathMap& paths, std::string reportPath, std::string guideFolder)
        : paths_(paths), reportPath_(std::move(reportPath)), guideFolder_(std::move(guideFolder)) {}

    // The guide beside a program in `programFolder`: installed under
    // ../share/velbrook/guide, or in the build folder for a build run in place.
    static std::string FindGuideFolder(const std::string& programFolder);

    void ShowMessage(const std::string& text, bool critical) override;
    void OpenFolder(const std::string& folder) override;
    void OpenWebPage(const std::string& address) override;
    std::string SiteBaseAddress() override;
    void SaveRunReport(const std::string& report) override;
    std::string RunReportText() override;
    void OpenRunReport() override;
    [[noreturn]] void EndProgram() override;

private:
    void Open(const QString& target);

    const PathMap& paths_;
    std::string reportPath_;
    std::string guideFolder_;
};

}  // namespace velbrook
