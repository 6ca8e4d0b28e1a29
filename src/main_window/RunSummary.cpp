/*
 * Words the single line that sums up a finished fill or shuffle, and formats byte counts as
 * megabytes. Both summaries choose their sentence by how the run ended, and point to the report
 * after a failure or when a completed run left songs out.
 */
#include "main_window/RunSummary.h"

#include <cmath>
#include <cstdio>

namespace velbrook {

namespace {

// Songs the user may want to look into; those left out by a pattern, by a
// name on the card or by a full card are what a fill is meant to do.
std::int64_t SkippedToLookAt(const RunOutcome& outcome) {
    return outcome.nameTaken +
           static_cast<std::int64_t>(outcome.failedCopies.size() + outcome.tooLarge.size() + outcome.sameNames.size() +
                                     outcome.unnamable.size() + outcome.cardNameTaken.size());
}

// Only a count of 1 takes the singular, so 0 gives "0 songs".
std::string Songs(std::int64_t count) { return std::to_string(count) + (count == 1 ? " song" : " songs"); }

}  // namespace

std::string MegabytesText(std::int64_t bytes) {
    const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    char text[32];
    // The limit is 99.95 and not 100 because "%.1f" would round anything from there up to "100.0
    // MB". So 104805171 bytes give "99.9 MB" and 104805172 give "100 MB".
    if (megabytes < 99.95) {
        std::snprintf(text, sizeof text, "%.1f MB", megabytes);
    } else {
        std::snprintf(text, sizeof text, "%.0f MB", std::round(megabytes));
    }
    return text;
}

std::string RunSummary(const RunOutcome& outcome) {
    std::int64_t bytes = 0;
    // The outcome holds no total that is used here, so the sizes are added up from its list of
    // copies, while the song count comes from `copied`.
    for (const auto& copy : outcome.copies) bytes += copy.bytes;
    const std::string copied = Songs(outcome.copied) + " (" + MegabytesText(bytes) + ")";
    const std::int64_t skipped = SkippedToLookAt(outcome);
    const std::string seeReport = " \u2014 see Tool \u2192 Last run report\u2026";
    switch (outcome.end) {
        // A stopped run names neither skipped songs nor the report. Skipped songs are counted only
        // in the lines for a completed run, below the switch.
        case RunOutcome::End::Stopped: return "Stopped after " + copied + ".";
        case RunOutcome::End::Failed: return "Failed after " + copied + " copied" + seeReport;
        case RunOutcome::End::Completed: break;
    }
    if (skipped == 0) return copied + " copied.";
    return copied + " copied, " + std::to_string(skipped) + " skipped" + seeReport;
}

std::string ShuffleSummary(const ShuffleOutcome& outcome) {
    const std::int64_t placed = static_cast<std::int64_t>(outcome.placed.size());
    const std::string seeReport = " \u2014 see Tool \u2192 Last run report\u2026";
    switch (outcome.end) {
        case ShuffleOutcome::End::Stopped: return "Stopped after " + Songs(placed) + " in a new order.";
        case ShuffleOutcome::End::Failed: return "The shuffle failed" + seeReport;
        case ShuffleOutcome::End::Completed: break;
    }
    // With 12 songs placed and 3 unmoved the line reads "12 songs in a new order, 3 left in place"
    // and points to the report.
    if (outcome.unmoved.empty()) return Songs(placed) + " in a new order.";
    return Songs(placed) + " in a new order, " + std::to_string(outcome.unmoved.size()) + " left in place" + seeReport;
}

}  // namespace velbrook
