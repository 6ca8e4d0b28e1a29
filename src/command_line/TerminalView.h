#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "command_line/CommandLine.h"
#include "common/StopFlag.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/RunView.h"

namespace velbrook {

// Set by SIGINT and SIGTERM; the view turns it into a Stop at the next yield.
extern volatile std::sig_atomic_t gInterrupted;

// The run as a terminal or a script sees it: a one-line progress bar on a
// terminal, plain lines elsewhere, JSON events, or only errors.
class TerminalView : public RunView {
public:
    // `dryRun`: the copies are only told, on standard output, one line each.
    TerminalView(RunRequest request, Output output, bool dryRun, StopFlag& stop, std::FILE* out);

    RunRequest Request() override { return request_; }
    void Yield() override;
    void RepaintStatus() override {}
    void SongStarted(CopyPhase phase, const std::string& source) override;
    void FreeSpace(std::optional<std::int32_t> megabytes) override;

    void SongsFound(std::int64_t count) override;
    void SongDeleted(const std::string& path) override;
    void SongCopied(const std::string& source, const std::string& target, std::int64_t bytes) override;
    void SongSkipped(const std::string& source, const std::string& reason) override;

    // The last word on the run: a JSON event, or a line unless quiet.
    void Finished(const RunOutcome& outcome);

private:
    void Line(const std::string& text);
    void Event(const std::string& name, const std::string& fields, bool lossy);
    void DrawBar(bool force);
    void EndBar();

    RunRequest request_;
    Output output_;
    bool dryRun_;
    StopFlag& stop_;
    std::FILE* out_;
    bool terminal_;
    std::int64_t copied_ = 0;
    std::int64_t bytes_ = 0;
    std::string freeMB_ = "?";
    std::string current_;
    bool barShown_ = false;
    std::chrono::steady_clock::time_point lastBar_{};
};

}  // namespace velbrook
