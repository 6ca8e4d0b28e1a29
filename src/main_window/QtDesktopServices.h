#pragma once

#include "main_window/DesktopServices.h"
#include <string>

#include "platform/PathMap.h"

namespace velbrook {

// The real desktop: QMessageBox, xdg-open, and _Exit. The run report is a
// text file at `reportPath`.
class QtDesktopServices : public DesktopServices {
public:
    QtDesktopServices(const PathMap& paths, std::string reportPath) : paths_(paths), reportPath_(std::move(reportPath)) {}

    void MsgBox(QWidget* owner, const QString& text, bool critical) override;
    void OpenFolder(const QString& folder) override;
    void OpenWebPage(const QString& address) override;
    void SaveRunReport(const std::string& report) override;
    void OpenRunReport() override;
    [[noreturn]] void EndProgram() override;

private:
    const PathMap& paths_;
    std::string reportPath_;
};

}  // namespace velbrook
