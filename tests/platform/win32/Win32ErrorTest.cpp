/*
 * Checks how Windows error codes are sorted into a failure's scope, meaning how much of a run it
 * affects, and its cause. Two parameterized suites share one row type: one goes through
 * SourceError for the reading side, the other through CardScopeOf and CardError for the writing
 * side. The same code can mean different things on each side: ERROR_DEVICE_REMOVED gives
 * SourceDisk in the first and Card in the second.
 */
#include "platform/win32/Win32Error.h"

#include <gtest/gtest.h>

#include <string>

namespace velbrook {
namespace {

// A Windows error code and the scope and cause it gives a failure.
struct ErrorRow {
    const char* name;
    DWORD error;
    FailureScope scope;
    FailureCause cause;
};

// GoogleTest appends this to the test's name, so each row name must be unique within its suite and
// hold only letters, digits and underscores.
std::string RowName(const testing::TestParamInfo<ErrorRow>& row) { return row.param.name; }

class Win32SourceErrorTest : public testing::TestWithParam<ErrorRow> {};

TEST_P(Win32SourceErrorTest, IsScopedByTheErrorCode) {
    // SourceError works out the scope from the code by itself; the path is only sample text, and
    // no file is opened.
    const FileError error = SourceError("Cannot read", "D:\\a.mp3", GetParam().error);
    EXPECT_EQ(error.scope, GetParam().scope);
    EXPECT_EQ(error.cause, GetParam().cause);
}

// A bad sector costs only its own file but is the one row marked ReadError; a drive that is not
// ready or is gone affects the whole source disk.
INSTANTIATE_TEST_SUITE_P(
    Errors, Win32SourceErrorTest,
    testing::Values(ErrorRow{"Vanished", ERROR_FILE_NOT_FOUND, FailureScope::SourceFile, FailureCause::Other},
                    ErrorRow{"Locked", ERROR_SHARING_VIOLATION, FailureScope::SourceFile, FailureCause::Other},
                    ErrorRow{"CutShort", ERROR_HANDLE_EOF, FailureScope::SourceFile, FailureCause::Other},
                    ErrorRow{"BadSector", ERROR_CRC, FailureScope::SourceFile, FailureCause::ReadError},
                    ErrorRow{"NotReady", ERROR_NOT_READY, FailureScope::SourceDisk, FailureCause::Other},
                    ErrorRow{"Removed", ERROR_DEVICE_REMOVED, FailureScope::SourceDisk, FailureCause::Other}),
    RowName);

class Win32CardErrorTest : public testing::TestWithParam<ErrorRow> {};

// A full card fails the run: the room check had found room for the file.
TEST_P(Win32CardErrorTest, OnlyARefusedNameOrSizeCostsTheFileAlone) {
    // CardError is handed its scope by the caller, so this line tests CardScopeOf for the scope
    // and CardError for the cause.
    const FileError error = CardError("Cannot write", "E:\\a.mp3", GetParam().error, CardScopeOf(GetParam().error));
    EXPECT_EQ(error.scope, GetParam().scope);
    EXPECT_EQ(error.cause, GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Win32CardErrorTest,
    testing::Values(ErrorRow{"TooLarge", ERROR_FILE_TOO_LARGE, FailureScope::CardFile, FailureCause::Other},
                    ErrorRow{"InvalidName", ERROR_INVALID_NAME, FailureScope::CardFile, FailureCause::Other},
                    ErrorRow{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, FailureScope::CardFile, FailureCause::Other},
                    ErrorRow{"NameTaken", ERROR_ALREADY_EXISTS, FailureScope::CardFile, FailureCause::NameTaken},
                    ErrorRow{"Full", ERROR_DISK_FULL, FailureScope::Card, FailureCause::Other},
                    ErrorRow{"Removed", ERROR_DEVICE_REMOVED, FailureScope::Card, FailureCause::Other},
                    ErrorRow{"WriteProtected", ERROR_WRITE_PROTECT, FailureScope::Card, FailureCause::Other}),
    RowName);

}  // namespace
}  // namespace velbrook
