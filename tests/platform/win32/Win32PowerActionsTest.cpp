#include "platform/win32/Win32PowerActions.h"

#include <gtest/gtest.h>

#include "platform/win32/Win32Headers.h"

namespace velbrook {
namespace {

// Stand-by and power-off themselves cannot be tried here; the privilege step
// before them can, and it is the one that fails quietly on a locked-down account.
TEST(Win32PowerActionsTest, TheShutdownPrivilegeIsEnabledInTheProcessToken) {
    ASSERT_TRUE(EnableShutdownPrivilege());
    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    PRIVILEGE_SET wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Control = PRIVILEGE_SET_ALL_NECESSARY;
    ASSERT_TRUE(::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &wanted.Privilege[0].Luid));
    BOOL enabled = FALSE;
    EXPECT_TRUE(::PrivilegeCheck(token, &wanted, &enabled));
    EXPECT_TRUE(enabled);
    ::CloseHandle(token);
}

}  // namespace
}  // namespace velbrook
