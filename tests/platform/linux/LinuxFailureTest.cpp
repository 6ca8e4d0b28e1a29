/*
 * Pins how system error numbers become failures with a scope, which says how much is lost, and a
 * cause. Errors on the source side are checked through the finished FileError, those on the card
 * side through the scope alone. Both tables run as parameterised tests, one per row, and a last
 * test covers the cause of a card error.
 */
#include "platform/linux/LinuxFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace velbrook {
namespace {

struct SourceRow {
    // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    int error;
    FailureScope scope;
    FailureCause cause;
};

class SourceErrorTest : public testing::TestWithParam<SourceRow> {};

// The path must appear in the message as well, since that is how a reader learns which file
// failed.
TEST_P(SourceErrorTest, IsScopedByTheSystemsError) {
    const FileError error = SourceError("Cannot read", "D:\\a.mp3", GetParam().error);
    EXPECT_EQ(error.scope, GetParam().scope);
    EXPECT_EQ(error.cause, GetParam().cause);
    EXPECT_TRUE(error.OnSource());
    EXPECT_NE(std::string(error.what()).find("D:\\a.mp3"), std::string::npos) << error.what();
}

// EIO stays with the one file and is the only row here with a cause of its own. ENOTCONN, ENODEV,
// ENXIO and ESTALE mean that the disk behind the file is gone, so they count against the whole
// source disk.
INSTANTIATE_TEST_SUITE_P(
    Errors, SourceErrorTest,
    testing::Values(SourceRow{"Vanished", ENOENT, FailureScope::SourceFile, FailureCause::Other},
                    SourceRow{"Refused", EACCES, FailureScope::SourceFile, FailureCause::Other},
                    SourceRow{"InputOutput", EIO, FailureScope::SourceFile, FailureCause::ReadError},
                    SourceRow{"NetworkShareGone", ENOTCONN, FailureScope::SourceDisk, FailureCause::Other},
                    SourceRow{"DeviceGone", ENODEV, FailureScope::SourceDisk, FailureCause::Other},
                    SourceRow{"NoSuchDevice", ENXIO, FailureScope::SourceDisk, FailureCause::Other},
                    SourceRow{"StaleHandle", ESTALE, FailureScope::SourceDisk, FailureCause::Other}),
    [](const testing::TestParamInfo<SourceRow>& row) { return std::string(row.param.name); });

struct CardRow {
    const char* name;
    int error;
    FailureScope scope;
};

class CardScopeTest : public testing::TestWithParam<CardRow> {};

// A full card fails the run: the room check had found room for the file.
TEST_P(CardScopeTest, OnlyARefusedNameOrSizeCostsTheFileAlone) {
    EXPECT_EQ(CardScopeOf(GetParam().error), GetParam().scope);
}

// The first five errors concern this file's name or size, and another file may still fit. The last
// three would meet the next file too, so they are scoped to the card.
INSTANTIATE_TEST_SUITE_P(Errors, CardScopeTest,
                         testing::Values(CardRow{"TooLarge", EFBIG, FailureScope::CardFile},
                                         CardRow{"InvalidName", EINVAL, FailureScope::CardFile},
                                         CardRow{"NameTooLong", ENAMETOOLONG, FailureScope::CardFile},
                                         CardRow{"NameNotInCharacterSet", EILSEQ, FailureScope::CardFile},
                                         CardRow{"NameTaken", EEXIST, FailureScope::CardFile},
                                         CardRow{"Full", ENOSPC, FailureScope::Card},
                                         CardRow{"InputOutput", EIO, FailureScope::Card},
                                         CardRow{"ReadOnly", EROFS, FailureScope::Card}),
                         [](const testing::TestParamInfo<CardRow>& row) { return std::string(row.param.name); });

// Both calls pass the same scope, so only the error number can make the difference: EEXIST gives
// NameTaken, EINVAL gives Other.
TEST(CardErrorTest, TellsANameTakenApart) {
    EXPECT_EQ(CardError("Cannot put", "E:\\a.mp3", EEXIST, FailureScope::CardFile).cause, FailureCause::NameTaken);
    EXPECT_EQ(CardError("Cannot put", "E:\\a.mp3", EINVAL, FailureScope::CardFile).cause, FailureCause::Other);
}

}  // namespace
}  // namespace velbrook
