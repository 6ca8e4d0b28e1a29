/*
 * Puts the Windows calls that suspend or power off a computer behind an abstract class, with the
 * constants and structures they take. On Windows, powering off needs a privilege first: open the
 * process's token, look up the privilege's Luid, enable it through AdjustTokenPrivileges, then
 * call ExitWindowsEx.
 */
#pragma once

#include <cstdint>

namespace velbrook {

constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
constexpr std::uint32_t EWX_POWEROFF = 8;
constexpr std::uint32_t TOKEN_ADJUST_PRIVILEGES = 0x20;
constexpr std::uint32_t TOKEN_QUERY = 0x08;
constexpr std::uint32_t SE_PRIVILEGE_ENABLED = 2;

struct Luid {
    std::uint32_t LowPart = 0;
    std::int32_t HighPart = 0;
};

struct TokenPrivileges {
    std::uint32_t PrivilegeCount = 0;
    Luid PrivilegeLuid;
    std::uint32_t Attributes = 0;
};

struct OsVersionInfo {
    // Windows expects the structure's size to be set before GetVersionExA is called: five 4-byte
    // fields and 128 characters make 148.
    std::uint32_t dwOSVersionInfoSize = 148;
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::uint32_t dwPlatformId = 0;
    char szCSDVersion[128] = {};
};

using Handle = std::intptr_t;

// The token, version and power functions of the stand-by and power-off actions.
class PowerApi {
public:
    virtual ~PowerApi() = default;
    virtual Handle GetCurrentProcess() = 0;
    virtual bool OpenProcessToken(Handle process, std::uint32_t access, Handle* token) = 0;
    virtual bool LookupPrivilegeValueA(const char* systemName, const char* name, Luid* luid) = 0;
    // On Windows a true result does not prove that the privilege was granted; the last error
    // tells.
    virtual bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges* newState,
                                       std::uint32_t bufferLength, TokenPrivileges* previousState,
                                       std::uint32_t* returnLength) = 0;
    virtual bool GetVersionExA(OsVersionInfo* info) = 0;
    virtual bool SetSystemPowerState(bool suspend, bool force) = 0;
    virtual bool ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) = 0;
};

}  // namespace velbrook
