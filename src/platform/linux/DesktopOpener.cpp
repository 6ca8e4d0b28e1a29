#include "platform/qt/DesktopOpener.h"

#include <QProcess>

namespace velbrook {

// An absolute path or an https address cannot pass for one of xdg-open's options.
bool OpenWithDesktop(const QString& target) { return QProcess::startDetached(QStringLiteral("xdg-open"), {target}); }

QString FromHostPath(const std::string& hostPath) {
    return QString::fromLocal8Bit(QByteArray::fromStdString(hostPath));
}

}  // namespace velbrook
