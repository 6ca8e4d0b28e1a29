#include "copy_engine/RunReport.h"

#include <cstdio>

#include "common/LetterCase.h"

namespace velbrook {

namespace {

// A text as one line of the report: line breaks and other control
// characters, and bytes that are not UTF-8, are written as escapes.
std::string OneLine(std::string_view text) {
    std::string line;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = NextChar(text, i);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c >= kRawByteBase || c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[start]));
            line += escape;
        } else {
            line.append(text.substr(start, i - start));
        }
    }
    return line;
}

std::string EndText(const RunOutcome& outcome) {
    switch (outcome.end) {
        case RunOutcome::End::Completed: return "completed";
        case RunOutcome::End::Stopped: return "stopped";
        case RunOutcome::End::Failed: break;
    }
    // The message's line break becomes a space, so the result stays on one line.
    std::string text;
    for (const char c : outcome.failure) {
        if (c != '\r') text += c == '\n' ? ' ' : c;
    }
    return "failed: " + OneLine(text);
}

void Line(std::string& report, const char* label, std::int64_t count) {
    report.append(label).append(std::to_string(count)).append("\n");
}

void Paths(std::string& report, const char* label, const std::vector<std::string>& paths) {
    Line(report, label, static_cast<std::int64_t>(paths.size()));
    for (const auto& path : paths) report += "  " + OneLine(path) + "\n";
}

}  // namespace

std::string FormatRunReport(const RunOutcome& outcome, const std::string& source, const std::string& destination,
                            const std::string& when) {
    std::string report = "Velbrook run of " + when + "\n";
    report += "Source folder: " + OneLine(source) + "\n";
    report += "Destination folder: " + OneLine(destination) + "\n";
    report += "Result: " + EndText(outcome) + "\n";
    if (!outcome.folderFull.empty()) report += OneLine(outcome.folderFull) + "; the run ended there.\n";
    report += "\n";
    Line(report, "Songs deleted from the card: ", outcome.deleted);
    if (!outcome.emptySongs.empty()) Paths(report, "Empty files under songs' names removed: ", outcome.emptySongs);
    Line(report, "Songs copied: ", outcome.copied);
    Line(report, "Skipped, excluded by a pattern: ", outcome.excluded);
    Line(report, "Skipped, a song of that name is on the card: ", outcome.namesakes);
    Line(report, "Skipped, the name is taken on the card: ", outcome.nameTaken);
    Line(report, "Skipped, no room left on the card: ", outcome.noRoom);
    if (!outcome.tooLarge.empty()) Paths(report, "Skipped, too large for a FAT32 card: ", outcome.tooLarge);
    Paths(report, "Skipped, another song of the same name: ", outcome.sameNames);
    if (!outcome.unnamable.empty()) Paths(report, "Skipped, a backslash in the name: ", outcome.unnamable);
    Line(report, "Skipped, the copy failed: ", static_cast<std::int64_t>(outcome.failedCopies.size()));
    for (const auto& failed : outcome.failedCopies) {
        report += "  " + OneLine(failed.path) + "\n    " + OneLine(failed.reason) + "\n";
    }
    if (!outcome.notInPlaylist.empty()) Paths(report, "Left out of the playlist: ", outcome.notInPlaylist);
    if (!outcome.historyFailure.empty()) {
        report += "The songs copied were not remembered for the next fill: " + OneLine(outcome.historyFailure) + "\n";
    }
    return report;
}

}  // namespace velbrook
