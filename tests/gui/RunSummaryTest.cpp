/*
 * Checks the single line that sums up a run, for each way a run can end. Outcomes are built by
 * hand, so no window or card is involved.
 */
#include "main_window/RunSummary.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

// A completed outcome unless the caller changes its end. The size in the summary comes from adding
// up the copies, so the list must match the count.
RunOutcome Copied(int songs, std::int64_t bytesEach) {
    RunOutcome outcome;
    outcome.copied = songs;
    for (int i = 0; i < songs; ++i) outcome.copies.push_back({"D:\\s.mp3", "E:\\s.mp3", bytesEach});
    return outcome;
}

TEST(RunSummaryTest, OneLineForEachEnd) {
    const std::string see = " \u2014 see Tool \u2192 Last run report\u2026";
    // 162 × 1900000 bytes are 293.5 MB, shown as "294 MB" without a decimal. Too large, failed and
    // name taken give 1 + 1 + 1 = 3 skipped; the 9 excluded and the 4 without room are not
    // counted.
    RunOutcome skipped = Copied(162, 1900000);
    skipped.tooLarge = {"a"};
    skipped.failedCopies = {{"b", "why"}};
    skipped.nameTaken = 1;
    skipped.excluded = 9;  // what the patterns asked for is no news
    skipped.noRoom = 4;
    // 31 × 3140000 bytes are 92.83 MB, shown with one decimal as "92.8 MB".
    RunOutcome stopped = Copied(31, 3140000);
    stopped.end = RunOutcome::End::Stopped;
    RunOutcome failed = Copied(1, 1024 * 1024);
    failed.end = RunOutcome::End::Failed;
    const struct {
        RunOutcome outcome;
        std::string summary;
    } cases[] = {
        {Copied(1, 512 * 1024), "1 song (0.5 MB) copied."},
        {skipped, "162 songs (294 MB) copied, 3 skipped" + see},
        {stopped, "Stopped after 31 songs (92.8 MB)."},
        {failed, "Failed after 1 song (1.0 MB) copied" + see},
    };
    for (const auto& [outcome, summary] : cases) EXPECT_EQ(RunSummary(outcome), summary);
}

}  // namespace
}  // namespace velbrook
