#include "platform/win32/Win32Error.h"

#include <gtest/gtest.h>

#include <string>

namespace velbrook {
namespace {

struct SourceRow {
    const char* name;
    DWORD error;
    FailureScope scope;
    FailureCause cause;
};

class Win32SourceErrorTest : public testing::TestWithParam<SourceRow> {};

TEST_P(Win32SourceErrorTest, IsScopedByTheErrorCode) {
    const FileError error = SourceError("Cannot read", "D:\\a.mp3", GetParam().error);
    EXPECT_EQ(error.scope, GetParam().scope);
    EXPECT_EQ(error.cause, GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Win32SourceErrorTest,
    testing::Values(SourceRow{"Vanished", ERROR_FILE_NOT_FOUND, FailureScope::SourceFile, FailureCause::Other},
                    SourceRow{"Locked", ERROR_SHARING_VIOLATION, FailureScope::SourceFile, FailureCause::Other},
                    SourceRow{"CutShort", ERROR_HANDLE_EOF, FailureScope::SourceFile, FailureCause::Other},
                    SourceRow{"BadSector", ERROR_CRC, FailureScope::SourceFile, FailureCause::ReadError},
                    SourceRow{"NotReady", ERROR_NOT_READY, FailureScope::SourceDisk, FailureCause::Other},
                    SourceRow{"Removed", ERROR_DEVICE_REMOVED, FailureScope::SourceDisk, FailureCause::Other}),
    [](const testing::TestParamInfo<SourceRow>& row) { return std::string(row.param.name); });

struct CardRow {
    const char* name;
    DWORD error;
    FailureScope scope;
    FailureCause cause;
};

class Win32CardErrorTest : public testing::TestWithParam<CardRow> {};

// A full card fails the run: the room check had found room for the file.
TEST_P(Win32CardErrorTest, OnlyARefusedNameOrSizeCostsTheFileAlone) {
    const FileError error = CardError("Cannot write", "E:\\a.mp3", GetParam().error, CardScopeOf(GetParam().error));
    EXPECT_EQ(error.scope, GetParam().scope);
    EXPECT_EQ(error.cause, GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Win32CardErrorTest,
    testing::Values(CardRow{"TooLarge", ERROR_FILE_TOO_LARGE, FailureScope::CardFile, FailureCause::Other},
                    CardRow{"InvalidName", ERROR_INVALID_NAME, FailureScope::CardFile, FailureCause::Other},
                    CardRow{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, FailureScope::CardFile, FailureCause::Other},
                    CardRow{"NameTaken", ERROR_ALREADY_EXISTS, FailureScope::CardFile, FailureCause::NameTaken},
                    CardRow{"Full", ERROR_DISK_FULL, FailureScope::Card, FailureCause::Other},
                    CardRow{"Removed", ERROR_DEVICE_REMOVED, FailureScope::Card, FailureCause::Other},
                    CardRow{"WriteProtected", ERROR_WRITE_PROTECT, FailureScope::Card, FailureCause::Other}),
    [](const testing::TestParamInfo<CardRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velbrook
