// A whole headless run against the standard tools, side by side:
//   scan of the library        vs  find LIB -type f
//   copy of every file to a tmpfs card (synced)  vs  cp of the same files + sync
// Usage: bench_run [files=20000]   (needs root to mount the tmpfs card)
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchView.h"
#include "common/CommonVariables.h"
#include "copy_engine/Capacity.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/ShuffleCopyRun.h"
#include "copy_engine/SourceScan.h"
#include "platform/linux/HostWindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "platform/linux/LogindPowerApi.h"
#include "scripting/host/HostObjectFactory.h"

namespace fs = std::filesystem;
using namespace velbrook;

namespace {

// The steady clock is used because a change of the system time during a run would distort a
// wall-clock difference. What the work returns is not looked at.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the list by value because it sorts it. With the three rounds run here, index 1 is the
// middle value, so a single slow or fast round does not set the result.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Text(const fs::path& path) {
    std::string text = "C:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::uintmax_t MakeLibrary(const fs::path& root, int files) {
    std::uintmax_t bytes = 0;
    std::vector<char> data(256 * 1024, 'x');
    for (int i = 0; i < files; ++i) {
        // 200 divides 2000, so an album number belongs to one artist and there are at most 2000
        // folders, ten to an artist. File 2345 goes to Artist 145, Album 345.
        const fs::path folder = root / ("Artist " + std::to_string(i % 200)) / ("Album " + std::to_string(i % 2000));
        fs::create_directories(folder);
        // The size is 16 KiB plus a remainder below 240 KiB, so it stays under the 256 KiB buffer.
        // File 1 gets 16384 + 7919 = 24303 bytes.
        const std::size_t size = 16 * 1024 + static_cast<std::size_t>((i * 7919) % (240 * 1024));
        // One file in five is a .wma, the rest are .mp3. The running number keeps names unique
        // across folders, which matters when cp puts them all into one directory.
        std::ofstream(folder / ("Track " + std::to_string(i) + (i % 5 ? ".mp3" : ".wma")), std::ios::binary)
            .write(data.data(), static_cast<std::streamsize>(size));
        bytes += size;
    }
    return bytes;
}

int Run(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    const fs::path work = fs::temp_directory_path() / "velbrook-bench";
    // Clears what an earlier run left behind, such as one that ended at the skip below, so old
    // songs don't add to the count.
    fs::remove_all(work);
    const fs::path library = work / "library";
    const fs::path card = work / "card";
    fs::create_directories(card);
    const std::uintmax_t bytes = MakeLibrary(library, files);
    // Room for twice the library plus 64 MiB, so the card does not fill up during a copy:
    // 1,000,000,000 bytes of songs give a size of 2,067,108,864.
    const std::string size = "size=" + std::to_string(bytes * 2 + (64 << 20));
    // A failed mount counts as a skip, not an error, hence the exit code 0.
    if (::mount("tmpfs", card.c_str(), "tmpfs", 0, size.c_str()) != 0) {
        std::printf("skipped: cannot mount a tmpfs card here (needs root)\n");
        return 0;
    }
    std::ofstream(work / "drives") << "E: " << card.string() << " removable\n";
    // Creates an empty mount list, which the drive table gets in place of the system's own, while
    // the drive file pins the card as E:.
    std::ofstream(work / "mountinfo");
    LiveDriveTable drives(DriveSources{(work / "mountinfo").string(), "/sys", (work / "drives").string()});
    HostWindowsApi api(drives);
    LogindPowerApi power;
    HostObjectFactory factory(drives, api, XdgDirs::FromEnvironment());
    bench::BenchView view;
    view.source = Text(library);
    view.destination = "E:\\";
    CommonVariables common;
    auto oFso = factory.CreateFileSystemObject(kFileSystemProgId);
    EngineContext context{view, common, api, oFso, power};
    Capacity capacity(context);
    FileTransfer transfer(context);
    RandomDraw random = RandomDraw::FromSystem();
    ShuffleCopyRun run(context, capacity, transfer, random);

    std::vector<double> scan, find, engine, cp;
    // Each round times all four jobs, so a slow spell of the machine is not borne by one of them
    // alone.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> found;
        scan.push_back(Seconds([&] { SourceScan(context).GetFiles(view.source, found); }));
        find.push_back(Seconds([&] { Run("find '" + library.string() + "' -type f > /dev/null"); }));
        // Emptying the card stays outside the timed work. The star stands outside the quotes so
        // that the shell expands it.
        Run("rm -f '" + card.string() + "'/*");
        engine.push_back(Seconds([&] { run.CopyAll(); }));
        Run("rm -f '" + card.string() + "'/*");
        // The flush is part of the timed command, since cp can return while data is still only in
        // the page cache. It runs only if the find command succeeded.
        cp.push_back(Seconds([&] {
            Run("find '" + library.string() + "' -type f -exec cp -t '" + card.string() + "' {} + && sync -f '" +
                card.string() + "'");
        }));
    }
    ::umount2(card.c_str(), MNT_DETACH);
    // The card must be detached first, because a directory that is still a mount point cannot be
    // removed.
    fs::remove_all(work);

    const double megabytes = static_cast<double>(bytes) / (1 << 20);
    std::printf("library: %d files, %.0f MB, tmpfs card; medians of 3 runs\n", files, megabytes);
    std::printf("%-34s %12s %12s %8s\n", "", "velbrook", "reference", "ratio");
    std::printf("%-34s %10.3f s %10.3f s %8.2f\n", "scan (engine alone) vs find", Median(scan), Median(find),
                Median(scan) / Median(find));
    // Throughput is the inverse of time, so this ratio is cp time over engine time: 3 s against 2
    // s gives 1.50, and above 1 the engine is faster. In the scan row above 1 means slower.
    std::printf("%-34s %7.0f MB/s %7.0f MB/s %8.2f\n", "copy throughput vs cp + sync", megabytes / Median(engine),
                megabytes / Median(cp), Median(cp) / Median(engine));
    return 0;
}
