// Scan of a large library against find, with the engine alone and through the
// real window (offscreen), which shows each folder and repaints as it goes.
// Usage: bench_scan [--files 100000] [--folders 10000]
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "BenchHost.h"
#include "BenchView.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/SourceScan.h"
#include "main_window/MainWindow.h"
#include "platform/qt/QtDesktopServices.h"

namespace fs = std::filesystem;
using namespace velbrook;
using namespace velbrook::bench;

int main(int argc, char** argv) {
    int files = 100000;
    int folders = 10000;
    // Arguments are read as flag and value pairs. An unknown flag is skipped along with its value,
    // and a last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0) files = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--folders") == 0) folders = std::atoi(argv[i + 1]);
    }
    // Must come before the QApplication is constructed, which picks its platform plugin then; with
    // offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const fs::path work = fs::temp_directory_path() / "velbrook-bench-scan";
    fs::remove_all(work);
    fs::create_directories(work / "card");
    const fs::path library = work / "library";
    // A limit of 64 gives files of 4 to 63 bytes, enough for a scan benchmark while a large
    // library stays quick to write.
    MakeLibrary(library, files, folders, 64);
    BenchHost host(work, work / "card");

    BenchView view;
    StopFlag stop;
    auto fileSystem = host.factory->CreateFileSystemObject(kFileSystemProgId);
    // This context and the window's differ only in the view, so the gap between their times is
    // what the window costs.
    EngineContext alone{view, stop, *host.api, *fileSystem};

    QtDesktopServices desktop(*host.drives, (work / "last-run.txt").string(), "");
    RandomDraw random = RandomDraw::FromSystem();
    MainWindow window(MainWindowServices{{*host.api, *host.factory, host.power, desktop}, random});
    window.show();
    EngineContext withWindow{window, stop, *host.api, *fileSystem};

    std::vector<double> find, engine, windowed;
    std::size_t found = 0;
    for (int round = 0; round < 5; ++round) {
        find.push_back(Seconds([&] { Shell("find '" + library.string() + "' -type f > /dev/null"); }));
        // Both stores are new in each round, so neither scan adds to earlier results.
        PathStore a, b;
        engine.push_back(Seconds([&] { SourceScan(alone).GetFiles(Text(library), SongFormats{}, false, a); }));
        windowed.push_back(Seconds([&] { SourceScan(withWindow).GetFiles(Text(library), SongFormats{}, false, b); }));
        // The count comes from the scan without the window; the last round's value is printed.
        found = a.Count();
    }
    std::printf("library: %zu music files in %d folders; medians of 5 runs\n", found, folders);
    std::printf("%-34s %10s %10s %8s\n", "", "velbrook", "find", "ratio");
    // Both rows divide by the same find median and so compare directly: 0.1 s and 0.3 s against
    // 0.2 s give 0.50 and 1.50.
    std::printf("%-34s %8.3f s %8.3f s %8.2f\n", "scan, engine alone", Median(engine), Median(find),
                Median(engine) / Median(find));
    std::printf("%-34s %8.3f s %8.3f s %8.2f\n", "scan, real window offscreen", Median(windowed), Median(find),
                Median(windowed) / Median(find));
    // The card is an ordinary folder here, so nothing needs unmounting first.
    fs::remove_all(work);
    return 0;
}
