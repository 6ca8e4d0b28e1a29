#pragma once

#include "platform/PowerApi.h"

namespace velbrook {

// Stand-by and power-off through systemd-logind on the system bus; polkit
// decides whether they are allowed. The token and version functions have no
// Linux counterpart and succeed without effect.
class LogindPowerApi : public PowerApi {
public:
    Handle GetCurrentProcess() override;
    bool OpenProcessToken(Handle process, std::uint32_t access, Handle* token) override;
    bool LookupPrivilegeValueA(const char* systemName, const char* name, Luid* luid) override;
    bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges* newState,
                               std::uint32_t bufferLength, TokenPrivileges* previousState,
                               std::uint32_t* returnLength) override;
    bool GetVersionExA(OsVersionInfo* info) override;
    bool SetSystemPowerState(bool suspend, bool force) override;
    bool ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) override;
};

}  // namespace velbrook
