#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "command_line/CommandLine.h"
#include "common/StopFlag.h"
#include "copy_engine/RunOutcome.h"
#include "copy_engine/RunRequest.h"
#include "copy_engine/RunView.h"
#include "platform/PathMap.h"

namespace velbrook {

// Set by SIGINT and SIGTERM; the view turns it into a Stop at the next yield.
extern volatile std::sig_atomic_t gInterrupted;

// The run as a terminal or a script sees it. What the run did (the songs
// deleted and copied, or JSON events) goes to `results`, as cp -v does; the
// progress line, the songs skipped and the songs found go to `progress`.
class TerminalView : public RunView {
public:
    struct Streams {
        std::FILE* results;
        std::FILE* progress;
    };

    // `dryRun`: the copies and deletions are only told. `paths`, where given,
    // turns path texts into the host's paths for the user.
    TerminalView(RunRequest request, Output output, bool dryRun, StopFlag& stop, Streams streams,
                 const PathMap* paths = nullptr);

    void Yield() override;
    void RepaintStatus() override {}
    void SongStarted(CopyPhase phase, const std::string& source) override;
    void FreeSpace(std::optional<std::int32_t> megabytes) override;
    void BytesWritten(std::int64_t bytes) override;

    void SongsFound(std::int64_t count) override;
    void SongDeleted(const std::string& path) override;
    void SongWritten(const std::string& source, const std::string& target, std::int64_t bytes) override;
    void SizeEstimated(const std::string& source) override;
    void SongCopied(const std::string& source, const std::string& target, std::int64_t bytes) override;
    void SongSkipped(const std::string& source, const std::string& reason) override;

    // The last word on the run: a JSON event, or a line unless quiet.
    void Finished(const RunOutcome& outcome);

private:
    std::string Shown(const std::string& text) const;
    // A path as JSON fields: the host's path, and the path text beside it.
    std::string PathFields(const std::string& name, const std::string& text, bool& lossy) const;
    void Result(const std::string& text);
    void Progress(const std::string& text);
    void Event(const std::string& name, const std::string& fields, bool lossy);
    void DrawBar(bool force);
    void EndBar();

    RunRequest request_;
    Output output_;
    bool dryRun_;
    StopFlag& stop_;
    Streams streams_;
    const PathMap* paths_;
    bool bar_;        // a progress line on a terminal
    bool songLines_;  // a line per song copied, unless the bar on the same terminal tells it
    std::int64_t written_ = 0;
    std::int64_t bytesWritten_ = 0;
    std::int64_t bytesCopied_ = 0;
    std::string freeMB_ = "?";
    std::string current_;
    // Songs whose converted sizes are reckoned, not measured, until their SongCopied.
    std::unordered_set<std::string> estimated_;
    bool barShown_ = false;
    std::chrono::steady_clock::time_point lastBar_{};
};

// How many songs, with "song" for one.
std::string SongCount(std::int64_t count);

}  // namespace velbrook
