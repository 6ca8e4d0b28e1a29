#include "platform/qt/DesktopOpener.h"

#include <QDir>

#include "platform/win32/Win32Headers.h"

namespace velbrook {

bool OpenWithDesktop(const QString& target) {
    const std::wstring text = QDir::toNativeSeparators(target).toStdWString();
    // Above 32 is success; below it, an error such as no program for the file's kind.
    const auto result = ::ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

QString FromHostPath(const std::string& hostPath) { return QString::fromStdString(hostPath); }

}  // namespace velbrook
