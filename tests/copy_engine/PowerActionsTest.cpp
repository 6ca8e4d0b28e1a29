/*
 * Checks which system calls suspending and shutting down make, without touching the real machine.
 * RecordingPower notes each call with its arguments as text, and the whole list is compared, so a
 * missing, extra or reordered call fails.
 */
#include <gtest/gtest.h>

#include "support/RecordingPower.h"
#include "windows_services/modShutDown.h"
#include "windows_services/modSuspend.h"

namespace velbrook {
namespace {

using Calls = std::vector<std::string>;

TEST(PowerActionsTest, SuspendEnablesThePrivilegeThenAsksForStandBy) {
    test::RecordingPower power;
    SuspendSystem(power);
    EXPECT_EQ(power.calls, (Calls{"GetCurrentProcess", "OpenProcessToken 40",
                                  "LookupPrivilegeValueA null SeShutdownPrivilege",
                                  "AdjustTokenPrivileges 7 0 1/19/2 16 record variable", "SetSystemPowerState 1 0"}));
}

TEST(PowerActionsTest, ShutDownOnTheNtPlatform) {
    test::RecordingPower power;
    ShutDownSystem(power);
    EXPECT_EQ(power.calls, (Calls{"GetVersionExA 148", "GetCurrentProcess", "OpenProcessToken 40",
                                  "LookupPrivilegeValueA \"\" SeShutdownPrivilege",
                                  "AdjustTokenPrivileges 7 0 1/19/2 0 null null", "ExitWindowsEx 8 0"}));
}

TEST(PowerActionsTest, ShutDownElsewhereMakesNoTokenCall) {
    test::RecordingPower power;
    // The platform is the only change from the test above; the four calls between the version
    // query and ExitWindowsEx drop out.
    power.platformId = 1;
    ShutDownSystem(power);
    EXPECT_EQ(power.calls, (Calls{"GetVersionExA 148", "ExitWindowsEx 8 0"}));
}

}  // namespace
}  // namespace velbrook
