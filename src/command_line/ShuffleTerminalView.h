#pragma once

#include <cstdio>
#include <string>

#include "command_line/CommandLine.h"
#include "common/StopFlag.h"
#include "copy_engine/ShuffleOutcome.h"
#include "copy_engine/ShuffleView.h"
#include "platform/PathMap.h"

namespace velbrook {

// A shuffle of the card as a terminal or a script sees it: the songs in their
// new order on `results` (lines or JSON events), the count found and what was
// left in place on `progress`.
class ShuffleTerminalView : public ShuffleView {
public:
    ShuffleTerminalView(std::string destination, Output output, StopFlag& stop, std::FILE* results, std::FILE* progress,
                        const PathMap* paths = nullptr);

    void Yield() override;
    void SongsFound(std::int64_t count) override;
    void SongPlaced(const std::string& path) override;

    // The last word on the shuffle: a JSON event, or lines unless quiet.
    void Finished(const ShuffleOutcome& outcome);

private:
    std::string Shown(const std::string& text) const;
    void Line(std::FILE* stream, const std::string& text);
    void Event(const std::string& name, const std::string& fields, bool lossy);

    std::string destination_;
    Output output_;
    StopFlag& stop_;
    std::FILE* results_;
    std::FILE* progress_;
    const PathMap* paths_;
};

}  // namespace velbrook
