#include "platform/win32/Win32PowerActions.h"

#include "platform/win32/UniqueHandle.h"

namespace velbrook {

bool EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    const UniqueHandle owned(token);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return false;
    // Succeeds also when the privilege is not held; the last error tells.
    return ::AdjustTokenPrivileges(owned.Get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           ::GetLastError() == ERROR_SUCCESS;
}

void Win32PowerActions::Suspend() {
    EnableShutdownPrivilege();
    // Returns once the computer has resumed, or at once when it cannot sleep.
    ::SetSystemPowerState(TRUE, FALSE);
}

void Win32PowerActions::PowerOff() {
    EnableShutdownPrivilege();
    ::ExitWindowsEx(EWX_POWEROFF, 0);
}

}  // namespace velbrook
