// Time per draw of a whole run at 10,000 and 100,000 pool entries, every draw
// refused by the exclusion "*" so that the drawing alone is measured, and the
// peak memory of the 100,000-file run.
// Usage: bench_draw   (needs root to mount the tmpfs card)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "BenchHost.h"
#include "BenchView.h"
#include "cards/TmpfsMount.h"
#include "copy_engine/RandomDraw.h"

namespace fs = std::filesystem;
using namespace velbrook;
using namespace velbrook::bench;

namespace {

// Notes when the first draw ends, so the drawing can be timed apart from the scan.
class DrawClockView : public BenchView {
public:
    std::chrono::steady_clock::time_point firstDrawEnd{};
    int draws = 0;
    void Drawing() override {
        if (draws++ == 0) firstDrawEnd = std::chrono::steady_clock::now();
    }
};

struct DrawResult {
    double nanosecondsPerDraw;
    double peakMegabytes;
};

DrawResult Measure(const fs::path& work, int files) {
    const fs::path library = work / ("library-" + std::to_string(files));
    MakeLibrary(library, files, files / 10, 64);
    BenchHost host(work, work / "card");
    DrawClockView view;
    view.source = Text(library);
    view.destination = "E:\\";
    view.exclusions = "*";
    BenchEngine bench(host, view);
    RequireCompleted(bench.CopyAll());
    const auto end = std::chrono::steady_clock::now();
    const double drawing = std::chrono::duration<double, std::nano>(end - view.firstDrawEnd).count();
    const double peak = PeakMegabytes();
    fs::remove_all(library);
    return {drawing / (view.draws - 1), peak};
}

}  // namespace

int main() {
    const fs::path work = fs::temp_directory_path() / "velbrook-bench-draw";
    fs::remove_all(work);
    const auto card = std::make_unique<test::TmpfsMount>((work / "card").string(), 64 << 20);
    if (!card->Mounted()) {
        std::printf("skipped: cannot mount a tmpfs card here: %s\n", card->Reason().c_str());
        return 0;
    }
    const DrawResult small = Measure(work, 10000);
    const DrawResult large = Measure(work, 100000);
    std::printf("%-36s %12s %12s %8s\n", "whole run, every draw refused", "10,000", "100,000", "ratio");
    std::printf("%-36s %9.0f ns %9.0f ns %8.2f\n", "time per draw", small.nanosecondsPerDraw, large.nanosecondsPerDraw,
                large.nanosecondsPerDraw / small.nanosecondsPerDraw);
    std::printf("%-36s %9.1f MB %9.1f MB\n", "peak memory of the process", small.peakMegabytes, large.peakMegabytes);
    std::printf("log n growth from 10,000 to 100,000 gives a ratio of 1.25; a walk of the pools gives 10\n");
    return 0;
}
