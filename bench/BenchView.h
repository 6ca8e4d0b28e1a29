#pragma once

#include <string>

#include "copy_engine/RunRequest.h"
#include "copy_engine/RunView.h"

namespace velbrook::bench {

// A window that shows nothing: the engine alone is measured.
class BenchView : public RunView {
public:
    std::string source;
    std::string destination;
    std::string exclusions;
    std::string rule;
    RunOptions options;
    RunRequest Request() const { return {source, destination, exclusions, kDeleteOldSongs, options, rule, {}}; }
    void RepaintStatus() override {}
    void Yield() override {}
};

}  // namespace velbrook::bench
