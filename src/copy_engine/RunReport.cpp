#include "copy_engine/RunReport.h"

namespace velbrook {

namespace {

std::string EndText(const RunOutcome& outcome) {
    switch (outcome.end) {
        case RunOutcome::End::Completed: return "completed";
        case RunOutcome::End::Stopped: return "stopped";
        case RunOutcome::End::Failed: break;
    }
    // The message's line break becomes a space, so the result stays on one line.
    std::string text = "failed: ";
    for (const char c : outcome.failure) {
        if (c != '\r') text += c == '\n' ? ' ' : c;
    }
    return text;
}

void Line(std::string& report, const char* label, std::int64_t count) {
    report.append(label).append(std::to_string(count)).append("\n");
}

}  // namespace

std::string FormatRunReport(const RunOutcome& outcome, const std::string& source, const std::string& destination,
                            const std::string& when) {
    std::string report = "Velbrook run of " + when + "\n";
    report += "Source folder: " + source + "\n";
    report += "Destination folder: " + destination + "\n";
    report += "Result: " + EndText(outcome) + "\n\n";
    Line(report, "Songs copied: ", outcome.copied);
    Line(report, "Skipped, excluded by a pattern: ", outcome.excluded);
    Line(report, "Skipped, a song of that name is on the card: ", outcome.namesakes);
    Line(report, "Skipped, no room left on the card: ", outcome.noRoom);
    Line(report, "Skipped, the copy failed: ", static_cast<std::int64_t>(outcome.failedCopies.size()));
    for (const auto& failed : outcome.failedCopies) report += "  " + failed.path + "\n    " + failed.reason + "\n";
    return report;
}

}  // namespace velbrook
