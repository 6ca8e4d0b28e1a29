/*
 * Enables the shutdown privilege in the process's own token and then requests the suspend, in that
 * order because SetSystemPowerState needs the privilege.
 */
#include "windows_services/modSuspend.h"

namespace velbrook {

void SuspendSystem(PowerApi& api) {
    Handle token = 0;
    api.OpenProcessToken(api.GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token);
    Luid luid;
    api.LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &luid);
    const TokenPrivileges privileges{1, luid, SE_PRIVILEGE_ENABLED};
    TokenPrivileges previous;
    std::uint32_t returned = 0;
    api.AdjustTokenPrivileges(token, false, &privileges, sizeof(TokenPrivileges), &previous, &returned);
    // True asks for suspend rather than hibernation.
    api.SetSystemPowerState(true, false);
}

}  // namespace velbrook
