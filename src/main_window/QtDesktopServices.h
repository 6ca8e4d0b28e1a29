#pragma once

#include "main_window/DesktopServices.h"
#include "platform/PathMap.h"

namespace velbrook {

// The real desktop: QMessageBox, xdg-open, and _Exit.
class QtDesktopServices : public DesktopServices {
public:
    explicit QtDesktopServices(const PathMap& paths) : paths_(paths) {}

    void MsgBox(QWidget* owner, const QString& text, bool critical) override;
    void OpenFolder(const QString& folder) override;
    void OpenWebPage(const QString& address) override;
    [[noreturn]] void EndProgram() override;

private:
    const PathMap& paths_;
};

}  // namespace velbrook
