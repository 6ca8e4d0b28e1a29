#pragma once

#include <string>

#include "copy_engine/RunView.h"

namespace velbrook::bench {

// A window that shows nothing: the engine alone is measured.
class BenchView : public RunView {
public:
    std::string source;
    std::string destination;
    std::string SourceFolderText() override { return source; }
    std::string DestinationFolderText() override { return destination; }
    std::string ExclusionText() override { return {}; }
    int ProcessOnMemoryIndex() override { return 0; }
    RunOptions Options() override { return {}; }
    void SetStatus(const std::string& text) override { status = text; }
    void RepaintStatus() override {}
    void SetFreeSpace(const std::string&) override {}
    void Yield() override {}
    std::string status;
};

}  // namespace velbrook::bench
