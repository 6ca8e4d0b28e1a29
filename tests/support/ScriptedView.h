#pragma once

#include <functional>
#include <string>
#include <vector>

#include "copy_engine/RunView.h"

namespace velbrook::test {

// The window as the engine sees it, played by the test: it records every
// status text and counts yields, and runs the test's hook at each yield.
class ScriptedView : public RunView {
public:
    std::string source;
    std::string destination;
    std::string exclusions;
    int processOnMemory = 0;
    RunOptions options;

    std::vector<std::string> statuses;
    std::string freeSpace;
    int yields = 0;
    int repaints = 0;
    int freeSpaceShown = 0;
    // Called with the number of the yield (from 1) as it happens.
    std::function<void(int)> onYield;

    std::string Status() const { return statuses.empty() ? std::string{} : statuses.back(); }

    std::string SourceFolderText() override { return source; }
    std::string DestinationFolderText() override { return destination; }
    std::string ExclusionText() override { return exclusions; }
    int ProcessOnMemoryIndex() override { return processOnMemory; }
    RunOptions Options() override { return options; }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void RepaintStatus() override { ++repaints; }
    void SetFreeSpace(const std::string& text) override {
        freeSpace = text;
        ++freeSpaceShown;
    }
    void Yield() override {
        ++yields;
        if (onYield) onYield(yields);
    }
};

}  // namespace velbrook::test
