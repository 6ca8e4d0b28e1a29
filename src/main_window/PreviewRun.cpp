/*
 * Lets the ordinary FillRun engine work over a DryRunHost's disk, history and converter, with a
 * view that gathers lines of text where a window would show progress. The run calls the view as it
 * goes; its outcome then supplies the counts, and the text is put together last. The view, flag
 * and host are locals handed to FillRun, so they are declared before it and outlive it.
 */
#include "main_window/PreviewRun.h"

#include <optional>
#include <unordered_set>

#include "copy_engine/DryRun.h"
#include "copy_engine/FillRun.h"
#include "main_window/RunSummary.h"

namespace velbrook {

namespace {

// Takes down what a dry run would delete and copy.
class PreviewView : public RunView {
public:
    explicit PreviewView(const PathMap* paths) : paths_(paths) {}

    // Handles no events, so PreviewRun holds its caller until the run returns.
    void Yield() override {}
    void RepaintStatus() override {}
    void SongDeleted(const std::string& path) override { deleted_ += "Would delete " + Shown(path) + "\n"; }
    void SizeEstimated(const std::string& source) override { estimated_.insert(source); }
    void SongCopied(const std::string& source, const std::string& target, std::int64_t bytes) override {
        // Erasing both tests and clears the mark: a source copied twice says "about" the second
        // time only if its size was estimated again.
        const bool estimated = estimated_.erase(source) > 0;
        copied_ +=
            Shown(source) + " -> " + Shown(target) + " (" + (estimated ? "about " : "") + MegabytesText(bytes) + ")\n";
        bytes_ += bytes;
    }

    std::string Text(const RunOutcome& outcome) const {
        // A failed run gives its reason alone; lines gathered before the failure are left out.
        if (outcome.end == RunOutcome::End::Failed) return "A run now would fail:\n" + outcome.failure + "\n";
        std::string text = "A run now would delete " + std::to_string(outcome.deleted) + " and copy " +
                           std::to_string(outcome.copied) + " songs (" + MegabytesText(bytes_) + ").\n";
        text += "The draw is random: a run draws its songs afresh.\n\n";
        // Kept as two strings, so deletions come before copies even where the run alternates them.
        return text + deleted_ + copied_;
    }

private:
    std::string Shown(const std::string& text) const { return HostPathOf(paths_, text); }

    const PathMap* paths_;
    std::string deleted_;
    // Songs to be converted whose sizes are reckoned from their length, not measured.
    std::unordered_set<std::string> estimated_;
    std::string copied_;
    std::int64_t bytes_ = 0;
};

}  // namespace

std::string PreviewRun(const RunRequest& request, HostServices host, RandomDraw& random) {
    PreviewView view(host.paths);
    StopFlag stop;
    DryRunHost dry(host.api, host.factory, host.history, host.converter);
    const auto fileSystem = dry.Factory().CreateFileSystemObject(kFileSystemProgId);
    if (!fileSystem) return "The file-system object cannot be created.\n";
    FillRun run(request,
                {view, stop, dry.Disk(), *fileSystem, random, dry.History(), dry.SongConverter(), host.catalog});
    return view.Text(run.CopyAll());
}

}  // namespace velbrook
