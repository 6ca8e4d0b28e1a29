#include "platform/qt/DesktopOpener.h"

#include <QDir>

#include "platform/win32/Win32Headers.h"

namespace velbrook {

void OpenWithDesktop(const QString& target) {
    const std::wstring text = QDir::toNativeSeparators(target).toStdWString();
    ::ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

QString FromHostPath(const std::string& hostPath) { return QString::fromStdString(hostPath); }

}  // namespace velbrook
