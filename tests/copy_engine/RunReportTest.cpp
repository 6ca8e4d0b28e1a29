#include "copy_engine/RunReport.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

bool Holds(const std::string& report, const std::string& line) { return report.find(line) != std::string::npos; }

TEST(RunReportTest, CountsEveryOutcomeAndListsEveryFailedCopyWithItsReason) {
    RunOutcome outcome;
    outcome.copied = 12;
    outcome.deleted = 3;
    outcome.excluded = 2;
    outcome.noRoom = 1;
    outcome.failedCopies = {{"D:\\Music\\a:b.mp3", "the card's file system does not take this name"}};
    outcome.tooLarge = {"D:\\Music\\huge.mp3"};
    const std::string report = FormatRunReport(outcome, "D:\\Music\\", "E:\\", "2026-12-13 14:00:00");
    EXPECT_TRUE(
        report.starts_with("Velbrook run of 2026-12-13 14:00:00\nSource folder: D:\\Music\\\n"
                           "Destination folder: E:\\\nResult: completed\n"))
        << report;
    for (const char* line :
         {"Songs deleted from the card: 3\n", "Songs copied: 12\n", "Skipped, excluded by a pattern: 2\n",
          "Skipped, no room left on the card: 1\n", "Skipped, too large for a FAT32 card: 1\n  D:\\Music\\huge.mp3\n",
          "Skipped, the copy failed: 1\n  D:\\Music\\a:b.mp3\n    the card's file system does not take this name\n"}) {
        EXPECT_TRUE(Holds(report, line)) << line << " in\n" << report;
    }
    EXPECT_FALSE(Holds(report, "backslash")) << "lists that are empty are left out";
}

// Every entry stays on one line, whatever a name or a message holds.
TEST(RunReportTest, ControlCharactersAndBrokenTextsAreEscaped) {
    RunOutcome outcome;
    outcome.end = RunOutcome::End::Failed;
    outcome.failure = "The destination folder cannot be written.\r\nCannot write E:\\a.mp3";
    outcome.failedCopies = {{"D:\\new\nline\xFF.mp3", "why\tnot"}};
    const std::string report = FormatRunReport(outcome, "D:\\", "E:\\", "now");
    EXPECT_TRUE(Holds(report, "Result: failed: The destination folder cannot be written. Cannot write E:\\a.mp3\n"))
        << report;
    EXPECT_TRUE(Holds(report, "  D:\\new\\nline\\xFF.mp3\n    why\\x09not\n")) << report;
}

}  // namespace
}  // namespace velbrook
