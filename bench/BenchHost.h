#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/StopFlag.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/RunOutcome.h"
#include "platform/SongFacts.h"
#include "platform/linux/LinuxObjectFactory.h"
#include "platform/linux/LinuxWindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "platform/linux/LogindPowerActions.h"
#include "scripting/FileSystemObject.h"

namespace velbrook::bench {

double Seconds(const std::function<void()>& work);
double Median(std::vector<double> values);
std::string Text(const std::filesystem::path& path);
int Shell(const std::string& command);

// Writes `files` music files spread over `folders` folders; returns their total bytes.
std::uintmax_t MakeLibrary(const std::filesystem::path& root, int files, int folders, std::size_t maxBytes);
// The same with every file exactly `bytes` long.
std::uintmax_t MakeUniformLibrary(const std::filesystem::path& root, int files, int folders, std::size_t bytes);

// The real host layer with the card folder pinned as the removable drive E:.
struct BenchHost {
    explicit BenchHost(const std::filesystem::path& work, const std::filesystem::path& card);
    std::unique_ptr<LiveDriveTable> drives;
    std::unique_ptr<LinuxWindowsApi> api;
    LogindPowerActions power;
    std::unique_ptr<LinuxObjectFactory> factory;
};

class BenchView;

// The engine wired to a bench host and a view, as the window wires it.
struct BenchEngine {
    BenchEngine(BenchHost& host, BenchView& view);
    // A fill of the view's request, as the window starts one.
    RunOutcome CopyAll();

    BenchHost& host;
    BenchView& view;
    StopFlag stop;
    RandomDraw random = RandomDraw::FromSystem();
    // The library's tags for a rule and ratings; none, neither.
    SongCatalog* catalog = nullptr;
    std::unique_ptr<FileSystemObject> fileSystem;
    EngineContext context;
};

// Peak resident memory of this process so far, in megabytes.
double PeakMegabytes();

// Stops the benchmark when a run did not complete: its time would measure nothing.
void RequireCompleted(const RunOutcome& outcome);

}  // namespace velbrook::bench
