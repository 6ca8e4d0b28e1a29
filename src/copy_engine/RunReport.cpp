/*
 * Turns the outcome of a fill or a shuffle into a plain-text report and hands it to the desktop
 * services to keep. Each Save function stamps the current time and calls its Format function,
 * which appends to one string from top to bottom, so the order of its statements is the order the
 * reader sees. Paths go through a local `show`, which maps them to the user's form and then
 * escapes them with OneLine; reasons and messages are escaped without mapping, so a line break in
 * a name or message cannot upset the layout.
 */
#include "copy_engine/RunReport.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "common/LetterCase.h"

namespace velbrook {

namespace {

constexpr const char* kNotShuffled = "Left in the shuffle folder, which no shuffle put there: ";

// A text as one line of the report: line breaks and other control
// characters, and bytes that are not UTF-8, are written as escapes.
// A level to a tenth of a dB.
std::string Fixed(double value) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%.1f", value);
    return text.data();
}

// NextChar moves `i` past one character while `start` keeps where it began, so a valid character
// is appended with all its bytes. Backslashes pass unchanged, which keeps card paths readable and
// means a second pass over the result changes nothing.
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
            // Without the cast a byte such as 0xE9 would be sign-extended where char is signed;
            // with it the escape is \xE9, four characters and a terminator.
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[start]));
            line += escape;
        } else {
            line.append(text.substr(start, i - start));
        }
    }
    return line;
}

// A template because each outcome type has its own End enum; one used here needs Completed,
// Stopped and Failed in it, and a `failure` text.
template <typename Outcome>
std::string EndText(const Outcome& outcome) {
    using End = typename Outcome::End;
    switch (outcome.end) {
        case End::Completed: return "completed";
        case End::Stopped: return "stopped";
        case End::Failed: break;
    }
    // The message's line break becomes a space, so the result stays on one line.
    std::string text;
    // Dropping '\r' makes "\r\n" a single space: "Card full\r\nTry again" ends as "failed: Card
    // full Try again". This has to come before OneLine, which would write the break as a visible
    // escape.
    for (const char c : outcome.failure) {
        if (c != '\r') text += c == '\n' ? ' ' : c;
    }
    return "failed: " + OneLine(text);
}

void Line(std::string& report, const char* label, std::int64_t count) {
    report.append(label).append(std::to_string(count)).append("\n");
}

// `show` must already return a single line, as the lambdas in both Format functions do; only the
// reason is escaped here.
void Reasons(std::string& report, const char* label, const std::vector<ShuffleOutcome::Stranded>& songs,
             const ShownPath& show) {
    Line(report, label, static_cast<std::int64_t>(songs.size()));
    for (const auto& song : songs) report += "  " + show(song.path) + "\n    " + OneLine(song.reason) + "\n";
}

void Paths(std::string& report, const char* label, const std::vector<std::string>& paths, const ShownPath& show) {
    Line(report, label, static_cast<std::int64_t>(paths.size()));
    for (const auto& path : paths) report += "  " + show(path) + "\n";
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before. For 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0 for March,
    // 31 for April, 61 for May.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::int64_t SecondsAsIfUtc(const std::tm& time) {
    return DaysFromCivil(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday) * 86400 + time.tm_hour * 3600 +
           time.tm_min * 60 + time.tm_sec;
}

std::string LevelText(const RunOutcome::Leveled& level) {
    const auto lufs = [](double value) {
        return std::isfinite(value) ? Fixed(value) + " LUFS" : std::string("silent");
    };
    std::string text = "loudness " + lufs(level.lufs);
    // The album is named only where its level differs from the song's. An albumLufs left at 0
    // would show as "0.0 LUFS", so a song leveled alone needs both fields set equal.
    if (level.albumLufs != level.lufs) text += ", its album " + lufs(level.albumLufs);
    if (!level.notLeveled.empty()) return text + "; not leveled: " + OneLine(level.notLeveled);
    // Fixed writes a minus itself, so only the plus is added: -9.2 with album -10.0 and gain 1.5
    // reads "loudness -9.2 LUFS, its album -10.0 LUFS; gain +1.5 dB".
    return text + "; gain " + (level.gainDb >= 0 ? "+" : "") + Fixed(level.gainDb) + " dB" +
           (level.inTags ? " in its tags" : "");
}

}  // namespace

std::string ReportTime(std::time_t when) {
    // Copied at once: both calls share one static buffer.
    const std::tm local = *std::localtime(&when);
    const std::tm utc = *std::gmtime(&when);
    // One moment read as local time and as UTC differs by the zone's offset. Whole dates are
    // compared, so midnight does no harm: 00:30 on 1 January against 23:30 on 31 December gives
    // 3600.
    const std::int64_t offset = SecondsAsIfUtc(local) - SecondsAsIfUtc(utc);
    // The sign is split off before dividing, so hours and minutes both print without one: -12600
    // seconds are 210 minutes, written -03:30.
    const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return text;
}

std::string FormatRunReport(const RunOutcome& outcome, const std::string& source, const std::string& destination,
                            const std::string& when, const ShownPath& shown) {
    // Calling an empty `shown`, the default, would throw, so the text is then used as it is.
    // `shown` is held by reference, so `show` must not outlive this call.
    const ShownPath show = [&shown](const std::string& text) { return OneLine(shown ? shown(text) : text); };
    std::string report = "Velbrook run of " + when + "\n";
    report += "Source folder: " + show(source) + "\n";
    report += "Destination folder: " + show(destination) + "\n";
    report += "Result: " + EndText(outcome) + "\n";
    if (!outcome.folderFull.empty()) report += OneLine(outcome.folderFull) + "; the run ended there.\n";
    report += "\n";
    // Lines without an `if` are printed even at 0; the others appear only when there is something
    // to tell.
    Line(report, "Songs deleted from the card: ", outcome.deleted);
    if (!outcome.emptySongs.empty())
        Paths(report, "Empty files under songs' names removed: ", outcome.emptySongs, show);
    Line(report, "Songs copied: ", outcome.copied);
    Line(report, "Skipped, excluded by a pattern: ", outcome.excluded);
    if (outcome.outsideRule > 0) Line(report, "Left out, their tags do not meet the rule: ", outcome.outsideRule);
    if (outcome.noChance > 0) Line(report, "Left out, rated to no chance: ", outcome.noChance);
    if (!outcome.pinsNotFound.empty()) {
        Paths(report, "Pinned, but no song of the source: ", outcome.pinsNotFound, show);
    }
    Line(report, "Skipped, a song of that name is on the card: ", outcome.namesakes);
    Line(report, "Skipped, the name is taken on the card: ", outcome.nameTaken);
    Line(report, "Skipped, no room left on the card: ", outcome.noRoom);
    if (!outcome.tooLarge.empty()) Paths(report, "Skipped, too large for a FAT32 card: ", outcome.tooLarge, show);
    Paths(report, "Skipped, another song of the same name: ", outcome.sameNames, show);
    if (!outcome.cardNameTaken.empty()) {
        Paths(report, "Skipped, its name on the card is another song's: ", outcome.cardNameTaken, show);
    }
    if (!outcome.unnamable.empty()) Paths(report, "Skipped, a backslash in the name: ", outcome.unnamable, show);
    Line(report, "Skipped, the copy failed: ", static_cast<std::int64_t>(outcome.failedCopies.size()));
    for (const auto& failed : outcome.failedCopies) {
        report += "  " + show(failed.path) + "\n    " + OneLine(failed.reason) + "\n";
    }
    if (!outcome.notInPlaylist.empty()) Paths(report, "Left out of the playlist: ", outcome.notInPlaylist, show);
    if (!outcome.tagsKept.empty()) {
        Line(report, "Copied with the tag it had: ", static_cast<std::int64_t>(outcome.tagsKept.size()));
        for (const auto& kept : outcome.tagsKept) {
            report += "  " + show(kept.path) + "\n    " + OneLine(kept.reason) + "\n";
        }
    }
    if (!outcome.notShuffled.empty()) Paths(report, kNotShuffled, outcome.notShuffled, show);
    if (!outcome.historyFailure.empty()) {
        report += "The songs copied were not remembered for the next fill: " + OneLine(outcome.historyFailure) + "\n";
    }
    if (!outcome.deletedSongs.empty()) {
        report += "\nDeleted from the card:\n";
        for (const auto& path : outcome.deletedSongs) report += "  " + show(path) + "\n";
    }
    if (!outcome.copies.empty()) {
        report += "\nCopied, in the order they were put on the card:\n";
        // The keys are views into outcome.leveled, which must stay unchanged while the map is in
        // use. If a path occurs twice there, the later entry wins.
        std::unordered_map<std::string_view, const RunOutcome::Leveled*> levels;
        for (const auto& level : outcome.leveled) levels.insert_or_assign(level.path, &level);
        for (const auto& copy : outcome.copies) {
            report += "  " + show(copy.target) + "\n    from " + show(copy.source) + "\n";
            // Matched by the raw source path, before `show` changes it. A leveled song that was
            // not copied is never looked up, and a copy without a level gets no third line.
            if (const auto level = levels.find(copy.source); level != levels.end()) {
                report += "    " + LevelText(*level->second) + "\n";
            }
        }
    }
    return report;
}

std::string FormatShuffleReport(const ShuffleOutcome& outcome, const std::string& destination, const std::string& when,
                                const ShownPath& shown) {
    const ShownPath show = [&shown](const std::string& text) { return OneLine(shown ? shown(text) : text); };
    std::string report = "Velbrook shuffle of " + when + "\n";
    report += "Destination folder: " + show(destination) + "\n";
    report += "Result: " + EndText(outcome) + "\n\n";
    Line(report, "Songs in a new order: ", static_cast<std::int64_t>(outcome.placed.size()));
    // Printed even at 0, while songs still hidden are mentioned only when there are some.
    Reasons(report, "Left in their old place: ", outcome.unmoved, show);
    if (!outcome.stranded.empty()) Reasons(report, "Not put back, still hidden on the card: ", outcome.stranded, show);
    if (!outcome.notShuffled.empty()) Paths(report, kNotShuffled, outcome.notShuffled, show);
    if (!outcome.placed.empty()) {
        report += "\nThe songs in their new order:\n";
        for (const auto& path : outcome.placed) report += "  " + show(path) + "\n";
    }
    return report;
}

void SaveFillReport(DesktopServices& desktop, const PathMap* paths, const RunOutcome& outcome,
                    const RunRequest& request) {
    // The time is read here, so the report bears the moment of saving, not the run's start.
    desktop.SaveRunReport(FormatRunReport(outcome, request.source, request.destination, ReportTime(std::time(nullptr)),
                                          [paths](const std::string& text) { return HostPathOf(paths, text); }));
}

void SaveShuffleReport(DesktopServices& desktop, const PathMap* paths, const ShuffleOutcome& outcome,
                       const std::string& destination) {
    desktop.SaveRunReport(FormatShuffleReport(outcome, destination, ReportTime(std::time(nullptr)),
                                              [paths](const std::string& text) { return HostPathOf(paths, text); }));
}

}  // namespace velbrook
