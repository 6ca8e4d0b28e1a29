#pragma once

#include <QString>
#include <string>

class QWidget;

namespace velbrook {

// What the window asks of the desktop: message boxes, opening a folder or a
// web page, and the immediate end of the process.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // A box with the caption "Velbrook" and one OK button.
    virtual void ShowMessage(QWidget* owner, const QString& text, bool critical) = 0;
    // Opens a folder, given as a path text, with the desktop's file manager.
    virtual void OpenFolder(const QString& folder) = 0;
    virtual void OpenWebPage(const QString& address) = 0;
    // Where the program's web pages are, ending so that a page name can be
    // appended ("file:///usr/share/velbrook/guide/"); empty when there is none.
    virtual QString SiteBaseAddress() = 0;
    // Keeps the last run's report where it outlives the program, and opens it.
    virtual void SaveRunReport(const std::string& report) = 0;
    virtual void OpenRunReport() = 0;
    virtual void EndProgram() = 0;
};

}  // namespace velbrook
