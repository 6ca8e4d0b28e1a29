/*
 * Tells a fill to a person or a script while it runs. The callbacks from the run keep counters and
 * the current song's name, and put them out as JSON events, plain lines or one progress line
 * redrawn in place. Result and Event clear that line before they print, so their text does not
 * land behind it on a shared terminal, and a later draw brings it back. Yield works the other way
 * and turns an interrupt into a raised StopFlag. Finished comes last and gives the totals gathered
 * by then.
 */
#include "command_line/TerminalView.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "command_line/JsonText.h"
#include "command_line/TerminalWidth.h"
#include "common/PathText.h"

#ifdef _WIN32
#include <io.h>
#define VELBROOK_ISATTY _isatty
#define VELBROOK_FILENO _fileno
#else
#include <unistd.h>
#define VELBROOK_ISATTY ::isatty
#define VELBROOK_FILENO ::fileno
#endif

namespace velbrook {

// A type that a signal handler may portably write; both terminal views read it in their Yield.
volatile std::sig_atomic_t gInterrupted = 0;

namespace {

constexpr auto kBarInterval = std::chrono::milliseconds(100);  // at most ten times a second

// With a point, whatever the user's locale: the JSON events are read by programs.
std::string Megabytes(std::int64_t bytes) {
    // Rounded to one decimal: 1572864 bytes give 1.5.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / (1024.0 * 1024.0),
                                   std::chars_format::fixed, 1)
                         .ptr;
    return std::string(text, end);
}

// A level to a tenth of a dB; null for the loudness of silence, which JSON has no number for.
std::string Decibels(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr);
}

// False for a file or a pipe, where redrawing a line would only leave control characters behind.
bool IsTerminal(std::FILE* stream) { return VELBROOK_ISATTY(VELBROOK_FILENO(stream)) != 0; }

}  // namespace

std::string SongCount(std::int64_t count) { return std::to_string(count) + (count == 1 ? " song" : " songs"); }

// The bar needs a terminal on progress and is off for quiet and dry runs. The lines per song are
// dropped only when the bar is on and results is a terminal too: with results sent to a file, the
// bar is drawn and the file still gets its lines. songLines_ reads bar_, so bar_ must stay
// declared before it in the class, as members are initialised in declaration order.
TerminalView::TerminalView(RunRequest request, Output output, bool dryRun, StopFlag& stop, Streams streams,
                           const PathMap* paths)
    : request_(std::move(request)),
      output_(output),
      dryRun_(dryRun),
      stop_(stop),
      streams_(streams),
      paths_(paths),
      bar_(!output.quiet && !dryRun && IsTerminal(streams.progress)),
      songLines_(!(bar_ && IsTerminal(streams.results))) {}

std::string TerminalView::Shown(const std::string& text) const { return HostPathOf(paths_, text); }

// For the name "source" this writes source and, with a path map, letter_source with the text as
// the run knows it. lossy is set when a written text holds a byte that is not UTF-8.
std::string TerminalView::PathFields(const std::string& name, const std::string& text, bool& lossy) const {
    std::string fields = ",\"" + name + "\":" + JsonString(Shown(text), lossy);
    if (paths_) fields += ",\"letter_" + name + "\":" + JsonString(text, lossy);
    return fields;
}

void TerminalView::SongStarted(CopyPhase, const std::string& source) {
    current_ = GetFileName(source);
    DrawBar(false);
}

void TerminalView::FreeSpace(std::optional<std::int32_t> megabytes) {
    freeMB_ = megabytes ? std::to_string(*megabytes) + " MB" : std::string{};
}

// Takes the bytes written since the last call, not a running total.
void TerminalView::BytesWritten(std::int64_t bytes) {
    bytesWritten_ += bytes;
    DrawBar(false);
}

void TerminalView::Yield() {
    if (gInterrupted) stop_.raised = true;
}

void TerminalView::Result(const std::string& text) {
    if (output_.json || output_.quiet) return;
    EndBar();
    std::fprintf(streams_.results, "%s\n", text.c_str());
    std::fflush(streams_.results);
}

void TerminalView::Progress(const std::string& text) {
    // A line here would run into the bar, which is on the same stream, so these lines are left out
    // when a bar is in use.
    if (output_.json || output_.quiet || bar_) return;
    std::fprintf(streams_.progress, "%s\n", text.c_str());
    std::fflush(streams_.progress);
}

void TerminalView::Event(const std::string& name, const std::string& fields, bool lossy) {
    if (!output_.json) return;
    EndBar();
    std::fprintf(streams_.results, "{\"event\":\"%s\"%s%s}\n", name.c_str(), fields.c_str(),
                 lossy ? ",\"lossy\":true" : "");
    std::fflush(streams_.results);
}

void TerminalView::DrawBar(bool force) {
    if (!bar_) return;
    const auto now = std::chrono::steady_clock::now();
    // A draw that comes too soon is dropped, not postponed; the counters are kept, so the next
    // draw shows them.
    if (!force && now - lastBar_ < kBarInterval) return;
    lastBar_ = now;
    const std::string bar =
        SongCount(written_) + ", " + Megabytes(bytesWritten_) + " MB written, " + freeMB_ + " free | " + current_;
    // One column short of the width, so the terminal never wraps the line.
    const std::size_t columns = TerminalColumns(streams_.progress);
    // The carriage return goes back to the first column, and the escape clears what a longer
    // earlier text left. A width of 80 allows 79 columns; a width of 0 or 1 gives 1, since
    // subtracting from an unsigned 0 would wrap around to a huge number.
    std::fprintf(streams_.progress, "\r%s\x1b[K", FitColumns(bar, columns > 1 ? columns - 1 : 1).c_str());
    std::fflush(streams_.progress);
    barShown_ = true;
}

void TerminalView::EndBar() {
    if (!barShown_) return;
    std::fprintf(streams_.progress, "\r\x1b[K");
    std::fflush(streams_.progress);
    barShown_ = false;
}

void TerminalView::SongsFound(std::int64_t count) {
    Event("scanned", ",\"songs\":" + std::to_string(count), false);
    Progress("Found " + SongCount(count) + " in " + Shown(request_.source));
}

void TerminalView::SongDeleted(const std::string& path) {
    bool lossy = false;
    const std::string fields = PathFields("path", path, lossy);
    Event(dryRun_ ? "would_delete" : "deleted", fields, lossy);
    if (dryRun_) {
        Result("Would delete " + Shown(path));
    } else if (songLines_) {
        Result("Deleted " + Shown(path));
    }
}

void TerminalView::SongWritten(const std::string& source, const std::string& target, std::int64_t bytes) {
    // This count feeds the bar only; the totals in Finished come from the outcome and from
    // SongCopied. A dry run sends no written event and tells the song in SongCopied, as
    // would_copy.
    ++written_;
    DrawBar(false);
    if (dryRun_) return;
    bool lossy = false;
    const std::string fields = PathFields("source", source, lossy) + PathFields("target", target, lossy) +
                               ",\"bytes\":" + std::to_string(bytes);
    Event("written", fields, lossy);
}

// Has to come before SongCopied for the same source, which takes the entry out again and marks the
// size as estimated.
void TerminalView::SizeEstimated(const std::string& source) { estimated_.insert(source); }

void TerminalView::SongCopied(const std::string& source, const std::string& target, std::int64_t bytes) {
    bytesCopied_ += bytes;
    const bool estimated = estimated_.erase(source) > 0;
    bool lossy = false;
    const std::string fields = PathFields("source", source, lossy) + PathFields("target", target, lossy) +
                               ",\"bytes\":" + std::to_string(bytes) + (estimated ? ",\"estimated\":true" : "");
    Event(dryRun_ ? "would_copy" : "copied", fields, lossy);
    if (dryRun_) {
        Result(Shown(source) + " -> " + Shown(target) + " (" + (estimated ? "about " : "") + Megabytes(bytes) + " MB)");
    } else if (songLines_) {
        Result("Copied " + Shown(source) + " -> " + Shown(target));
    }
}

void TerminalView::SongSkipped(const std::string& source, const std::string& reason) {
    bool lossy = false;
    const std::string fields = PathFields("path", source, lossy) + ",\"reason\":" + JsonString(reason, lossy);
    Event("skipped", fields, lossy);
    Progress("Skipped " + Shown(source) + ": " + reason);
}

void TerminalView::Finished(const RunOutcome& outcome) {
    using End = RunOutcome::End;
    const char* result = outcome.end == End::Completed ? "completed"
                         : outcome.end == End::Stopped ? "stopped"
                                                       : "failed";
    for (const auto& kept : outcome.tagsKept) {
        bool keptLossy = false;
        Event("tag_kept",
              PathFields("path", kept.path, keptLossy) + ",\"reason\":" + JsonString(kept.reason, keptLossy),
              keptLossy);
        Progress("Copied " + Shown(kept.path) + " with the tag it had: " + kept.reason);
    }
    // The levels are told as events alone; without JSON they print nothing.
    for (const auto& level : outcome.leveled) {
        bool levelLossy = false;
        std::string fields = PathFields("path", level.path, levelLossy) + ",\"lufs\":" + Decibels(level.lufs) +
                             ",\"album_lufs\":" + Decibels(level.albumLufs) + ",\"gain_db\":" + Decibels(level.gainDb) +
                             ",\"in_tags\":" + (level.inTags ? "true" : "false");
        if (!level.notLeveled.empty()) fields += ",\"not_leveled\":" + JsonString(level.notLeveled, levelLossy);
        Event("leveled", fields, levelLossy);
    }
    bool lossy = false;
    const std::string fields =
        std::string(",\"result\":\"") + result + "\",\"copied\":" + std::to_string(outcome.copied) +
        ",\"megabytes\":" + Megabytes(bytesCopied_) +
        (outcome.failure.empty() ? std::string{} : ",\"message\":" + JsonString(outcome.failure, lossy));
    // Sent after the events for tags and levels, so a script can take it as the end of the run.
    Event("finished", fields, lossy);
    EndBar();
    if (dryRun_) {
        Result("A run would copy " + SongCount(outcome.copied) + ", " + Megabytes(bytesCopied_) + " MB.");
        return;
    }
    Result(std::string("The run ") + result + ": " + SongCount(outcome.copied) + " copied, " + Megabytes(bytesCopied_) +
           " MB.");
    if (!outcome.folderFull.empty()) Result(outcome.folderFull + "; the run ended there.");
}

}  // namespace velbrook
