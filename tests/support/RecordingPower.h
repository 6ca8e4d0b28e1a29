#pragma once

#include <string>
#include <vector>

#include "platform/PowerApi.h"

namespace velbrook::test {

// Records each power function call with its arguments, in order.
class RecordingPower : public PowerApi {
public:
    std::vector<std::string> calls;
    std::uint32_t platformId = VER_PLATFORM_WIN32_NT;

    Handle GetCurrentProcess() override {
        calls.push_back("GetCurrentProcess");
        return -1;
    }
    bool OpenProcessToken(Handle, std::uint32_t access, Handle* token) override {
        calls.push_back("OpenProcessToken " + std::to_string(access));
        *token = 7;
        return true;
    }
    bool LookupPrivilegeValueA(const char* system, const char* name, Luid* luid) override {
        calls.push_back(std::string("LookupPrivilegeValueA ") + (system ? "\"" + std::string(system) + "\"" : "null") +
                        " " + name);
        *luid = Luid{19, 0};
        return true;
    }
    bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges* state, std::uint32_t length,
                               TokenPrivileges* previous, std::uint32_t* returned) override {
        calls.push_back("AdjustTokenPrivileges " + std::to_string(token) + " " + std::to_string(disableAll) + " " +
                        std::to_string(state->PrivilegeCount) + "/" + std::to_string(state->PrivilegeLuid.LowPart) +
                        "/" + std::to_string(state->Attributes) + " " + std::to_string(length) + " " +
                        (previous ? "record" : "null") + " " + (returned ? "variable" : "null"));
        return true;
    }
    bool GetVersionExA(OsVersionInfo* info) override {
        calls.push_back("GetVersionExA " + std::to_string(info->dwOSVersionInfoSize));
        info->dwPlatformId = platformId;
        return true;
    }
    bool SetSystemPowerState(bool suspend, bool force) override {
        calls.push_back("SetSystemPowerState " + std::to_string(suspend) + " " + std::to_string(force));
        return false;
    }
    bool ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) override {
        calls.push_back("ExitWindowsEx " + std::to_string(flags) + " " + std::to_string(reserved));
        return false;
    }
};

}  // namespace velbrook::test
