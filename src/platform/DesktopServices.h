#pragma once

#include <string>

namespace velbrook {

// What the window asks of the desktop: message boxes, opening a folder or a
// web page, the run report, and the immediate end of the process.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // A box with the caption "Velbrook" and one OK button, over the active window.
    virtual void ShowMessage(const std::string& text, bool critical) = 0;
    // Opens a folder, given as a path text, with the desktop's file manager.
    virtual void OpenFolder(const std::string& folder) = 0;
    virtual void OpenWebPage(const std::string& address) = 0;
    // Where the program's web pages are, ending so that a page name can be
    // appended ("file:///usr/share/velbrook/guide/"); empty when there is none.
    virtual std::string SiteBaseAddress() = 0;
    // Keeps the last run's report where it outlives the program (throws
    // std::runtime_error, with the reason, when it cannot), reads it back
    // (empty when there is none), and opens it in the desktop's editor.
    virtual void SaveRunReport(const std::string& report) = 0;
    virtual std::string RunReportText() = 0;
    virtual void OpenRunReport() = 0;
    virtual void EndProgram() = 0;
};

}  // namespace velbrook
