#include "platform/linux/LogindPowerActions.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace velbrook {

namespace {

// Calls a logind manager method with interactive=false; the reply is not examined.
void CallLogind(const char* method) {
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QString::fromLatin1(method));
    call << false;
    QDBusConnection::systemBus().call(call);
}

}  // namespace

void LogindPowerActions::Suspend() { CallLogind("Suspend"); }

void LogindPowerActions::PowerOff() { CallLogind("PowerOff"); }

}  // namespace velbrook
