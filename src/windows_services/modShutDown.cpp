/*
 * Powers the machine off through the given PowerApi, first enabling the shutdown privilege in the
 * process's own token where the platform is NT.
 */
#include "windows_services/modShutDown.h"

namespace velbrook {

void ShutDownSystem(PowerApi& api) {
    OsVersionInfo version;
    // GetVersionExA reads this size to recognise the structure, so it must be set first.
    version.dwOSVersionInfoSize = sizeof(OsVersionInfo);
    api.GetVersionExA(&version);
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        Handle token = 0;
        api.OpenProcessToken(api.GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token);
        Luid luid;
        api.LookupPrivilegeValueA("", "SeShutdownPrivilege", &luid);
        const TokenPrivileges privileges{1, luid, SE_PRIVILEGE_ENABLED};
        api.AdjustTokenPrivileges(token, false, &privileges, 0, nullptr, nullptr);
    }
    api.ExitWindowsEx(EWX_POWEROFF, 0);
}

}  // namespace velbrook
