// Time per draw of a whole run at 10,000 and 100,000 pool entries, every draw
// but one refused by an exclusion so that the drawing alone is measured, and
// the peak memory of the 100,000-file run; then the run of 100,000 with a
// rule on tags and ratings weighed (tags given from memory: their reading is
// bench_picks's) against the same run without.
// Usage: bench_draw   (needs root to mount the tmpfs card)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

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

// Every song a rock song of the 1990s, rated by its place: the rule takes them all, the ratings weigh them.
class RockCatalog : public SongCatalog {
public:
    std::vector<SongFacts> FactsOf(const PathStore& songs, const std::function<bool()>&, const Progress&) override {
        std::vector<SongFacts> facts(songs.Count());
        for (std::size_t i = 0; i < facts.size(); ++i) {
            facts[i].genre = "Rock";
            facts[i].artist = "Artist " + std::to_string(i % 100);
            facts[i].year = 1990 + static_cast<std::int32_t>(i % 10);
            facts[i].rating = static_cast<std::int32_t>(i % 6) - 1;
            if (facts[i].rating == 0) facts[i].rating = 1;
        }
        return facts;
    }
};

struct DrawResult {
    double nanosecondsPerDraw;
    double peakMegabytes;
    double seconds;  // the whole run
};

DrawResult Measure(const fs::path& library, const fs::path& work, SongCatalog* catalog = nullptr) {
    BenchHost host(work, work / "card");
    DrawClockView view;
    view.source = Text(library);
    view.destination = "E:\\";
    view.exclusions = "*Track*";
    BenchEngine bench(host, view);
    if (catalog) {
        bench.catalog = catalog;
        view.rule = "genre:rock year:1990..1999 -artist:live";
        view.options.weighRatings = true;
    }
    const auto start = std::chrono::steady_clock::now();
    RequireCompleted(bench.CopyAll());
    const auto end = std::chrono::steady_clock::now();
    const double drawing = std::chrono::duration<double, std::nano>(end - view.firstDrawEnd).count();
    return {drawing / (view.draws - 1), PeakMegabytes(), std::chrono::duration<double>(end - start).count()};
}

// A library of `files` songs the exclusion refuses, and one it takes.
fs::path Library(const fs::path& work, int files) {
    const fs::path library = work / ("library-" + std::to_string(files));
    MakeLibrary(library, files, files / 10, 64);
    std::ofstream(library / "kept.mp3") << "one song to copy";
    return library;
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
    const fs::path smallLibrary = Library(work, 10000);
    const DrawResult small = Measure(smallLibrary, work);
    fs::remove_all(smallLibrary);
    const fs::path library = Library(work, 100000);
    const DrawResult large = Measure(library, work);
    std::printf("%-36s %12s %12s %8s\n", "whole run, every draw refused", "10,000", "100,000", "ratio");
    std::printf("%-36s %9.0f ns %9.0f ns %8.2f\n", "time per draw", small.nanosecondsPerDraw, large.nanosecondsPerDraw,
                large.nanosecondsPerDraw / small.nanosecondsPerDraw);
    std::printf("%-36s %9.1f MB %9.1f MB\n", "peak memory of the process", small.peakMegabytes, large.peakMegabytes);
    std::printf("log n growth from 10,000 to 100,000 gives a ratio of 1.25; a walk of the pools gives 10\n");
    RockCatalog catalog;
    std::vector<double> chosen, plain, chosenDraws, plainDraws;
    for (int pair = 0; pair < 3; ++pair) {
        const DrawResult withPicks = Measure(library, work, &catalog);
        const DrawResult without = Measure(library, work);
        chosen.push_back(withPicks.seconds);
        plain.push_back(without.seconds);
        chosenDraws.push_back(withPicks.nanosecondsPerDraw);
        plainDraws.push_back(without.nanosecondsPerDraw);
    }
    std::printf("\n%-36s %12s %12s %8s\n", "100,000 songs, 3 pairs, medians", "rule+ratings", "plain", "ratio");
    std::printf("%-36s %9.0f ns %9.0f ns %8.2f\n", "time per draw", Median(chosenDraws), Median(plainDraws),
                Median(chosenDraws) / Median(plainDraws));
    std::printf("%-36s %10.3f s %10.3f s %8.2f\n", "whole run", Median(chosen), Median(plain),
                Median(chosen) / Median(plain));
    fs::remove_all(library);
    return 0;
}
