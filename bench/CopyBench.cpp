// A whole headless run onto a real card against the standard tools, side by side:
//   scan of the library                          vs  find LIB -type f
//   run copying every file to the card (flushed) vs  cp of the same files + a flush that reaches the card
// Usage: bench_copy [--card tmpfs|exfat] [--files N]     (needs root to mount the card)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "BenchView.h"
#include "cards/Cards.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/SourceScan.h"

namespace fs = std::filesystem;
using namespace velbrook;
using namespace velbrook::bench;

int main(int argc, char** argv) {
    std::string kind = "tmpfs";
    int files = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--card") == 0) kind = argv[i + 1];
        if (std::strcmp(argv[i], "--files") == 0) files = std::atoi(argv[i + 1]);
    }
    const fs::path work = fs::temp_directory_path() / "velbrook-bench-copy";
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path library = work / "library";
    const fs::path card = work / "card";
    const std::uintmax_t bytes = MakeLibrary(library, files, files / 10, 256 * 1024);
    const auto mounted = test::MakeCard(kind, card.string(), (work / "card.img").string(), bytes * 5 / 4 + (64 << 20));
    if (!mounted->Ready()) {
        std::printf("skipped: %s card not available: %s\n", kind.c_str(), mounted->Reason().c_str());
        return 0;
    }
    BenchHost host(work, card);
    BenchView view;
    view.source = Text(library);
    view.destination = "E:\\";
    BenchEngine bench(host, view);

    std::vector<double> scan, find, copies, cp;
    for (int round = 0; round < 5; ++round) {
        PathStore found;
        scan.push_back(Seconds([&] { SourceScan(bench.context).GetFiles(view.source, SongFormats{}, false, found); }));
        find.push_back(Seconds([&] { Shell("find '" + library.string() + "' -type f > /dev/null"); }));
        Shell("rm -f '" + card.string() + "'/*");
        copies.push_back(Seconds([&] { RequireCompleted(bench.CopyAll()); }));
        Shell("rm -f '" + card.string() + "'/*");
        // sync of a file on the card is an fsync, the flush a FUSE driver hears of (sync -f is not).
        cp.push_back(Seconds([&] {
            Shell("find '" + library.string() + "' -type f -exec cp -t '" + card.string() +
                  "' {} + && sync \"$(find '" + card.string() + "' -type f | head -1)\"");
        }));
    }
    Shell("rm -f '" + card.string() + "'/*");

    const double megabytes = static_cast<double>(bytes) / (1 << 20);
    std::printf("library: %d files in %d folders, %.0f MB; %s card; medians of 5 runs\n", files, files / 10, megabytes,
                mounted->Kind().c_str());
    std::printf("%-34s %12s %12s %8s\n", "", "velbrook", "reference", "ratio");
    std::printf("%-34s %10.3f s %10.3f s %8.2f\n", "scan (engine alone) vs find", Median(scan), Median(find),
                Median(scan) / Median(find));
    std::printf("%-34s %7.0f MB/s %7.0f MB/s %8.2f\n", "copy throughput vs cp + flush", megabytes / Median(copies),
                megabytes / Median(cp), Median(cp) / Median(copies));
    fs::remove_all(library);
    fs::remove(work / "card.img");
    return 0;
}
