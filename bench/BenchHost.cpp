/*
 * Shared groundwork for the benchmarks: it writes song libraries to disk, stands up the host layer
 * over a card folder, runs the engine on it and measures time and memory. A benchmark makes its
 * library first, then a BenchHost, whose drive file names the card as E:, then a BenchEngine that
 * borrows both host and view, so these must outlive it.
 */
#include "BenchHost.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "BenchView.h"
#include "copy_engine/FillRun.h"

namespace velbrook::bench {

namespace fs = std::filesystem;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; an even count gives
// the upper middle, as 3 for {4, 1, 3, 2}.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// /tmp/lib becomes C:\tmp\lib.
std::string Text(const fs::path& path) {
    std::string text = "C:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::uintmax_t MakeLibrary(const fs::path& root, int files, int folders, std::size_t maxBytes) {
    std::uintmax_t bytes = 0;
    const std::vector<char> data(maxBytes, 'x');
    for (int i = 0; i < files; ++i) {
        const int folder = i % folders;
        const fs::path path = root / ("Artist " + std::to_string(folder % 100)) / ("Album " + std::to_string(folder));
        // The first `folders` files each land in a different folder, so every folder exists before
        // a later file needs it.
        if (i < folders) fs::create_directories(path);
        // Sizes are spread but repeatable, and stay below maxBytes, the length of `data`: with 64,
        // file 1 gets 4 + 7919 % 60 = 63 bytes.
        const std::size_t size = maxBytes / 16 + static_cast<std::size_t>(i * 7919u) % (maxBytes - maxBytes / 16);
        std::ofstream(path / ("Track " + std::to_string(i) + (i % 5 ? ".mp3" : ".wma")), std::ios::binary)
            .write(data.data(), static_cast<std::streamsize>(size));
        bytes += size;
    }
    return bytes;
}

std::uintmax_t MakeUniformLibrary(const fs::path& root, int files, int folders, std::size_t bytes) {
    const std::vector<char> data(bytes, 'u');
    for (int i = 0; i < files; ++i) {
        const fs::path path =
            root / ("Artist " + std::to_string(i % folders)) / ("Album " + std::to_string(i % folders));
        fs::create_directories(path);
        std::ofstream(path / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary)
            .write(data.data(), static_cast<std::streamsize>(bytes));
    }
    return static_cast<std::uintmax_t>(files) * bytes;
}

BenchHost::BenchHost(const fs::path& work, const fs::path& card) {
    // The temporary stream closes at the end of this statement, so the drive file is complete
    // before the table is given its path.
    std::ofstream(work / "drives") << "E: " << card.string() << " removable-folder\n";
    drives = std::make_unique<LiveDriveTable>(DriveSources{.driveFile = (work / "drives").string()});
    api = std::make_unique<LinuxWindowsApi>(*drives);
    factory = std::make_unique<LinuxObjectFactory>(*drives, *api, XdgDirs::FromEnvironment());
}

BenchEngine::BenchEngine(BenchHost& benchHost, BenchView& benchView)
    : host(benchHost),
      view(benchView),
      fileSystem(host.factory->CreateFileSystemObject(kFileSystemProgId)),
      context{view, stop, *host.api, *fileSystem} {}

// The request is built anew on each call, so view fields and a catalog set after construction
// still count.
RunOutcome BenchEngine::CopyAll() {
    return FillRun(view.Request(), {view, stop, *host.api, *fileSystem, random, nullptr, nullptr, catalog}).CopyAll();
}

double PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark, so a later, smaller run still
    // reports the earlier peak.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void RequireCompleted(const RunOutcome& outcome) {
    if (outcome.end == RunOutcome::End::Completed) return;
    std::cerr << "bench: the run did not complete: " << outcome.failure << '\n';
    std::exit(1);
}

}  // namespace velbrook::bench
