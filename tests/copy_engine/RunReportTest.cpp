/*
 * Checks the text report of a run and the time stamp for it. The tests fill a RunOutcome by hand
 * and look for exact lines in what FormatRunReport returns, so no copy is made. They cover the
 * header, the counts, the lists of songs, the escaping of odd characters and the mapping of paths
 * to the host's form.
 */
#include "copy_engine/RunReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace velbrook {
namespace {

// The lines passed in end with a newline, which fixes the end of a number: "Songs copied: 12\n"
// does not match a count of 120.
bool Holds(const std::string& report, const std::string& line) { return report.find(line) != std::string::npos; }

TEST(RunReportTest, CountsEveryOutcomeAndListsEveryFailedCopyWithItsReason) {
    RunOutcome outcome;
    outcome.copied = 12;
    outcome.deleted = 3;
    outcome.excluded = 2;
    outcome.noRoom = 1;
    // Each entry is a path and its reason; the report indents the path by two spaces and the
    // reason by four.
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
    // The line break becomes one space, so the result stays on a single line.
    outcome.failure = "The destination folder cannot be written.\r\nCannot write E:\\a.mp3";
    outcome.failedCopies = {{"D:\\new\nline\xFF.mp3", "why\tnot"}};
    const std::string report = FormatRunReport(outcome, "D:\\", "E:\\", "now");
    EXPECT_TRUE(Holds(report, "Result: failed: The destination folder cannot be written. Cannot write E:\\a.mp3\n"))
        << report;
    // The newline is written as a backslash and n, the tab as \x09, and the byte FF, which is not
    // valid UTF-8, as \xFF.
    EXPECT_TRUE(Holds(report, "  D:\\new\\nline\\xFF.mp3\n    why\\x09not\n")) << report;
}

// After the counts, the songs deleted and copied by name, as the user knows
// their paths.
TEST(RunReportTest, ListsTheSongsDeletedAndCopiedInHostPaths) {
    RunOutcome outcome;
    outcome.deleted = 1;
    outcome.deletedSongs = {"E:\\old.mp3"};
    outcome.copied = 2;
    // Given with b before a, so a report that sorted its songs would fail.
    outcome.copies = {{"D:\\Music\\b.mp3", "E:\\b.mp3", 10}, {"D:\\Music\\a.mp3", "E:\\a.mp3", 10}};
    // Swaps the three characters of the drive root for "/media/": "E:\old.mp3" becomes
    // "/media/old.mp3". Later backslashes stay, and a text shorter than three characters would
    // make substr throw.
    const auto host = [](const std::string& text) { return "/media/" + text.substr(3); };
    const std::string report = FormatRunReport(outcome, "D:\\Music\\", "E:\\", "now", host);
    EXPECT_NE(report.find("Source folder: /media/Music\\\n"), std::string::npos) << report;
    EXPECT_TRUE(
        report.ends_with("\nDeleted from the card:\n  /media/old.mp3\n\n"
                         "Copied, in the order they were put on the card:\n"
                         "  /media/b.mp3\n    from /media/Music\\b.mp3\n"
                         "  /media/a.mp3\n    from /media/Music\\a.mp3\n"))
        << report;
}

TEST(RunReportTest, TheTimeIsIso8601LocalTimeWithItsOffset) {
#ifdef _WIN32
    GTEST_SKIP() << "time zones are set here with POSIX TZ rules, which Windows does not read";
#else
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    const struct {
        const char* zone;
        const char* text;
    } cases[] = {{"UTC0", "2026-12-13T14:00:00+00:00"},
                 {"CET-1", "2026-12-13T15:00:00+01:00"},
                 {"NST3:30", "2026-12-13T10:30:00-03:30"}};
    // POSIX counts zones west of Greenwich as positive, so CET-1 is +01:00, and NST3:30 turns
    // 14:00 into 10:30 at -03:30. The tzset call makes the C library take up each new TZ before
    // the time is formatted.
    for (const auto& [tz, text] : cases) {
        ::setenv("TZ", tz, 1);
        ::tzset();
        EXPECT_EQ(ReportTime(1'797'170'400), text) << tz;  // 2026-12-13 14:00:00 UTC
    }
    // Later tests in the same process must find the zone they started with. EXPECT_EQ does not
    // leave the test on a failure, so this is reached even then.
    zone.empty() ? ::unsetenv("TZ") : ::setenv("TZ", zone.c_str(), 1);
    ::tzset();
#endif
}

}  // namespace
}  // namespace velbrook
