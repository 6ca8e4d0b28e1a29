#include "command_line/TerminalView.h"

#include <charconv>

#include <cstdio>

#include "command_line/JsonText.h"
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

volatile std::sig_atomic_t gInterrupted = 0;

namespace {

constexpr auto kBarInterval = std::chrono::milliseconds(100);  // at most ten times a second
constexpr std::size_t kBarWidth = 79;

// With a point, whatever the user's locale: the JSON events are read by programs.
std::string Megabytes(std::int64_t bytes) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / (1024.0 * 1024.0),
                                   std::chars_format::fixed, 1)
                         .ptr;
    return std::string(text, end);
}

}  // namespace

TerminalView::TerminalView(RunRequest request, Output output, bool dryRun, StopFlag& stop, std::FILE* out)
    : request_(std::move(request)),
      output_(output),
      dryRun_(dryRun),
      stop_(stop),
      out_(out),
      terminal_(!dryRun && VELBROOK_ISATTY(VELBROOK_FILENO(out)) != 0) {}

void TerminalView::SongStarted(CopyPhase, const std::string& source) {
    current_ = GetFileName(source);
    DrawBar(false);
}

void TerminalView::FreeSpace(std::optional<std::int32_t> megabytes) {
    freeMB_ = megabytes ? std::to_string(*megabytes) + " MB" : std::string{};
}

void TerminalView::Yield() {
    if (gInterrupted) stop_.raised = true;
}

void TerminalView::Line(const std::string& text) {
    if (output_ != Output::Progress) return;
    EndBar();
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

void TerminalView::Event(const std::string& name, const std::string& fields, bool lossy) {
    if (output_ != Output::Json) return;
    std::fprintf(stdout, "{\"event\":\"%s\"%s%s}\n", name.c_str(), fields.c_str(), lossy ? ",\"lossy\":true" : "");
    std::fflush(stdout);
}

void TerminalView::DrawBar(bool force) {
    if (output_ != Output::Progress || !terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastBar_ < kBarInterval) return;
    lastBar_ = now;
    std::string bar =
        std::to_string(copied_) + " songs, " + Megabytes(bytes_) + " MB written, " + freeMB_ + " free | " + current_;
    // Control characters of a name would move the cursor.
    for (auto& c : bar) {
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    if (bar.size() > kBarWidth) bar.resize(kBarWidth);
    std::fprintf(out_, "\r%s\x1b[K", bar.c_str());
    std::fflush(out_);
    barShown_ = true;
}

void TerminalView::EndBar() {
    if (!barShown_) return;
    std::fprintf(out_, "\r\x1b[K");
    barShown_ = false;
}

void TerminalView::SongsFound(std::int64_t count) {
    Event("scanned", ",\"songs\":" + std::to_string(count), false);
    if (!terminal_) Line("Found " + std::to_string(count) + " songs in " + request_.source);
}

void TerminalView::SongDeleted(const std::string& path) {
    bool lossy = false;
    const std::string fields = ",\"path\":" + JsonString(path, lossy);
    Event("deleted", fields, lossy);
    if (!terminal_) Line("Deleted " + path);
}

void TerminalView::SongCopied(const std::string& source, const std::string& target, std::int64_t bytes) {
    ++copied_;
    bytes_ += bytes;
    bool lossy = false;
    const std::string fields = ",\"source\":" + JsonString(source, lossy) + ",\"target\":" + JsonString(target, lossy) +
                               ",\"bytes\":" + std::to_string(bytes);
    Event(dryRun_ ? "would_copy" : "copied", fields, lossy);
    if (dryRun_ && output_ == Output::Progress) {
        std::printf("%s -> %s (%s MB)\n", source.c_str(), target.c_str(), Megabytes(bytes).c_str());
    } else if (terminal_) {
        DrawBar(false);
    } else {
        Line("Copied " + source + " -> " + target);
    }
}

void TerminalView::SongSkipped(const std::string& source, const std::string& reason) {
    bool lossy = false;
    const std::string fields = ",\"path\":" + JsonString(source, lossy) + ",\"reason\":" + JsonString(reason, lossy);
    Event("skipped", fields, lossy);
    if (!terminal_) Line("Skipped " + source + ": " + reason);
}

void TerminalView::Finished(const RunOutcome& outcome) {
    using End = RunOutcome::End;
    const char* result = outcome.end == End::Completed ? "completed"
                         : outcome.end == End::Stopped ? "stopped"
                                                       : "failed";
    bool lossy = false;
    const std::string fields =
        std::string(",\"result\":\"") + result + "\",\"copied\":" + std::to_string(outcome.copied) +
        ",\"megabytes\":" + Megabytes(bytes_) +
        (outcome.failure.empty() ? std::string{} : ",\"message\":" + JsonString(outcome.failure, lossy));
    Event("finished", fields, lossy);
    DrawBar(true);
    if (dryRun_) {
        Line("A run would copy " + std::to_string(outcome.copied) + " songs, " + Megabytes(bytes_) + " MB.");
        return;
    }
    Line(std::string("The run ") + result + ": " + std::to_string(outcome.copied) + " songs copied, " +
         Megabytes(bytes_) + " MB.");
    if (!outcome.folderFull.empty()) Line(outcome.folderFull + "; the run ended there.");
}

}  // namespace velbrook
