#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "copy_engine/RunRequest.h"
#include "copy_engine/RunView.h"

namespace velbrook::test {

// One step of a run as the view was told it.
struct Step {
    enum class Kind { Searching, Surveying, Deleting, Drawing, Copying, Done };
    Kind kind;
    std::string path;  // the folder searched, the song deleted or copied
    CopyPhase phase = CopyPhase::NewToTheCard;

    bool operator==(const Step&) const = default;
};

// The window as the engine sees it, played by the test: it records every
// step and counts yields, and runs the test's hook at each yield.
class ScriptedView : public RunView {
public:
    std::string source;
    std::string destination;
    std::string exclusions;
    std::string rule;
    std::vector<PinnedPlaylist> pinned;
    int beforeCopying = 0;
    RunOptions options;

    std::vector<Step> steps;
    // The songs the run told as deleted.
    std::vector<std::string> deletedSongs;
    std::optional<std::int32_t> freeMegabytes;
    int yields = 0;
    int repaints = 0;
    int freeSpaceShown = 0;
    // Called with the number of the yield (from 1) as it happens.
    std::function<void(int)> onYield;

    // True when the last step told is of this kind.
    bool Now(Step::Kind kind) const { return !steps.empty() && steps.back().kind == kind; }
    // The songs started, with their phase, in order.
    std::vector<std::pair<CopyPhase, std::string>> Started() const {
        std::vector<std::pair<CopyPhase, std::string>> started;
        for (const auto& step : steps) {
            if (step.kind == Step::Kind::Copying) started.emplace_back(step.phase, step.path);
        }
        return started;
    }

    // The request a run of these fields makes.
    RunRequest Request() const { return {source, destination, exclusions, beforeCopying, options, rule, pinned}; }
    void Yield() override {
        ++yields;
        if (onYield) onYield(yields);
    }
    void RepaintStatus() override { ++repaints; }
    void SearchingFolder(const std::string& folder) override { steps.push_back({Step::Kind::Searching, folder}); }
    void SurveyingCard() override { steps.push_back({Step::Kind::Surveying, {}}); }
    void DeletingSong(const std::string& path) override { steps.push_back({Step::Kind::Deleting, path}); }
    void SongDeleted(const std::string& path) override { deletedSongs.push_back(path); }
    void Drawing() override { steps.push_back({Step::Kind::Drawing, {}}); }
    void SongStarted(CopyPhase phase, const std::string& song) override {
        steps.push_back({Step::Kind::Copying, song, phase});
    }
    void StepDone() override { steps.push_back({Step::Kind::Done, {}}); }
    void FreeSpace(std::optional<std::int32_t> megabytes) override {
        freeMegabytes = megabytes;
        ++freeSpaceShown;
    }
};

}  // namespace velbrook::test
