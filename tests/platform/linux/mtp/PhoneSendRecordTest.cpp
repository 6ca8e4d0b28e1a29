/*
 * Checks the record of songs being sent to a phone: what was begun and not ended is reported to
 * the next record opened for the same serial. The tests use a fresh folder each and look at the
 * record through Unconfirmed(), its files or a refused opening.
 */
#include "platform/linux/mtp/PhoneSendRecord.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/WindowsApi.h"
#include "support/TempDir.h"

namespace velbrook::test {
namespace {

TEST(PhoneSendRecordTest, ASendNotConfirmedIsToldToTheNextRunAndOnlyThat) {
    TempDir dir;
    {
        PhoneSendRecord record(dir / "phones", "01234567");
        record.Began({65537, "Music\\song 1.mp3"});
        record.Began({65537, "Music\\song 2.mp3"});
        record.Ended({65537, "Music\\song 1.mp3"});
    }
    // The block above has closed the first record; while it was open, this one would be refused.
    PhoneSendRecord next(dir / "phones", "01234567");
    ASSERT_EQ(next.Unconfirmed().size(), 1u);
    EXPECT_EQ(next.Unconfirmed()[0].storage, 65537u);
    EXPECT_EQ(next.Unconfirmed()[0].path, "Music\\song 2.mp3");
}

TEST(PhoneSendRecordTest, ALineCutShortNamesNoFile) {
    TempDir dir;
    // "song 10.mp3" cut short would name another song the user may have.
    WriteText(dir.Path() / "phones/ABC.txt", "65537\tMusic\\a.mp3\n65537\t\nnonsense\n65537\tMusic\\song 1");
    PhoneSendRecord record(dir / "phones", "ABC");
    ASSERT_EQ(record.Unconfirmed().size(), 1u);
    EXPECT_EQ(record.Unconfirmed()[0].path, "Music\\a.mp3");
}

TEST(PhoneSendRecordTest, OneRunAtATimeHoldsAPhone) {
    TempDir dir;
    PhoneSendRecord first(dir / "phones", "serial/with:odd chars");
    EXPECT_THROW(PhoneSendRecord(dir / "phones", "serial/with:odd chars"), DestinationRefused);
    // Another phone is another record.
    EXPECT_NO_THROW(PhoneSendRecord(dir / "phones", "serial-2"));
    // Two serials, two entries: the refused opening adds none.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "phones"), {}), 2);
}

}  // namespace
}  // namespace velbrook::test
