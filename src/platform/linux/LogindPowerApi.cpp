/*
 * Answers a Windows-style power interface with D-Bus calls to logind. The token, privilege and
 * version calls only fill their outputs with fixed values, so a caller that walks through the
 * Windows sequence gets as far as SetSystemPowerState or ExitWindowsEx, the two calls that act. No
 * state is kept between calls.
 */
#include "platform/linux/LogindPowerApi.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace velbrook {

namespace {

// Calls a logind manager method with interactive=false; true when logind accepted it.
bool CallLogind(const char* method) {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                               QStringLiteral("/org/freedesktop/login1"),
                                               QStringLiteral("org.freedesktop.login1.Manager"),
                                               QString::fromLatin1(method));
    call << false;
    // Blocks until a reply or a timeout. A refusal, a timeout or a missing bus yields a message of
    // another type, hence false.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

Handle LogindPowerApi::GetCurrentProcess() { return -1; }

bool LogindPowerApi::OpenProcessToken(Handle, std::uint32_t, Handle* token) {
    if (token) *token = 1;
    return true;
}

bool LogindPowerApi::LookupPrivilegeValueA(const char*, const char*, Luid* luid) {
    if (luid) *luid = Luid{19, 0};
    return true;
}

bool LogindPowerApi::AdjustTokenPrivileges(Handle, bool, const TokenPrivileges*, std::uint32_t,
                                           TokenPrivileges* previousState, std::uint32_t* returnLength) {
    if (previousState) *previousState = TokenPrivileges{};
    if (returnLength) *returnLength = 0;
    return true;
}

bool LogindPowerApi::GetVersionExA(OsVersionInfo* info) {
    // The caller must set the size field beforehand; otherwise nothing is written.
    if (!info || info->dwOSVersionInfoSize != sizeof(OsVersionInfo)) return false;
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return true;
}

// With suspend false, logind is not called and the result is false.
bool LogindPowerApi::SetSystemPowerState(bool suspend, bool) { return suspend && CallLogind("Suspend"); }

bool LogindPowerApi::ExitWindowsEx(std::uint32_t flags, std::uint32_t) {
    return (flags & EWX_POWEROFF) != 0 && CallLogind("PowerOff");
}

}  // namespace velbrook
