// Whole runs of the real program, side by side with the standard tools doing
// the same work, pair after pair:
//   velbrook (the real window under X, "Copy files" clicked, "Terminate the
//   program." chosen, timed from the click to the program's exit)
//   vs  find | cp of the same files onto the same card, then a flush that
//   reaches the card (fsync of a file: exfat-fuse hears of nothing less).
// With --verify, the reference is the same program with "Verify copies" off,
// and the ratio is what reading every copy back costs.
// Or, with --memory, the program's peak resident memory and run time over a
// whole run of libraries of 100,000 and 250,000 songs with 150-character
// paths, the run beside `find` over the same library, and the growth per song.
//
// Usage: bench_program --program PATH [--card tmpfs|exfat] [--shape big|songs] [--pairs N] [--verify]
//        bench_program --program PATH --memory
// Needs root (to mount the card), an X display (Xvfb) and xdotool.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "cards/Cards.h"

namespace fs = std::filesystem;
using namespace velbrook::bench;

namespace {

struct Options {
    std::string program;
    std::string card = "tmpfs";
    std::string shape = "songs";
    int pairs = 5;
    bool memory = false;
    bool verify = false;
};

struct ProgramRun {
    double seconds = 0;
    double peakMegabytes = 0;
};

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The program's own settings and drive file in a home of the benchmark's.
void WriteProfile(const fs::path& work, const fs::path& library, const fs::path& card, bool verify = false) {
    const fs::path config = work / "config";
    WriteFile(config / "velbrook/drives", "E: " + card.string() + " removable\n");
    const fs::path values = config / "velbrook/registry/HKCU/Software/Velbrook";
    WriteFile(values / "0", Text(library));
    WriteFile(values / "1", "E:\\");
    WriteFile(values / "2", "1");
    WriteFile(values / "3", "");
    WriteFile(values / "4", "0");
    WriteFile(values / "13", verify ? "1" : "0");
    fs::create_directories(work / "runtime");
    fs::permissions(work / "runtime", fs::perms::owner_all);
}

// Starts the program, clicks "Copy files" once its window is up, and waits for it to end.
ProgramRun RunProgram(const Options& options, const fs::path& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("HOME", (work / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (work / "runtime").c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");  // a real window on the display, for the click
        ::execl(options.program.c_str(), options.program.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    const std::string window = velbrook::test::CommandOutput(
        "xdotool search --sync --onlyvisible --pid " + std::to_string(child) + " --name '^Velbrook 1.0$' | head -1");
    const std::string height =
        velbrook::test::CommandOutput("xdotool getwindowgeometry " + window + " | sed -n 's/.*x\\([0-9]*\\)$/\\1/p'");
    // "Copy files" spans the window's width just above its bottom edge.
    const std::string click =
        "xdotool mousemove --window " + window + " 262 " + std::to_string(std::stoi(height) - 18) + " click 1";
    const auto start = std::chrono::steady_clock::now();
    Shell(click);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

std::size_t CardFiles(const fs::path& card) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(card)) count += entry.is_regular_file() ? 1 : 0;
    return count;
}

void Spread(const char* label, const std::vector<double>& values, const char* unit) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("%-30s median %8.2f %s   spread %8.2f .. %-8.2f\n", label, Median(values), unit, *low, *high);
}

int Throughput(const Options& options) {
    const fs::path work = fs::temp_directory_path() / "velbrook-bench-program";
    fs::remove_all(work);
    const fs::path library = work / "library";
    const bool big = options.shape == "big";
    const int files = big ? 256 : 2000;
    const std::uintmax_t bytes =
        big ? MakeUniformLibrary(library, files, 26, 4 << 20) : MakeLibrary(library, files, files / 10, 256 * 1024);
    const fs::path card = work / "card";
    const auto mounted =
        velbrook::test::MakeCard(options.card, card.string(), (work / "card.img").string(), bytes * 5 / 4 + (64 << 20));
    if (!mounted->Ready()) {
        std::printf("skipped: %s card not available: %s\n", options.card.c_str(), mounted->Reason().c_str());
        return 0;
    }
    const double megabytes = static_cast<double>(bytes) / (1 << 20);
    const std::string flush = options.card == "exfat" ? "sync \"$(find '" + card.string() + "' -type f | head -1)\""
                                                      : "sync -f '" + card.string() + "'";
    const std::string command =
        "find '" + library.string() + "' -type f -exec cp -t '" + card.string() + "' {} + && " + flush;
    const auto timeProgram = [&](bool verify) {
        WriteProfile(work, library, card, verify);
        Shell("rm -f '" + card.string() + "'/*");
        const double seconds = RunProgram(options, work).seconds;
        return CardFiles(card) == static_cast<std::size_t>(files) ? seconds : -1.0;
    };
    const auto timeReference = [&] {
        if (options.verify) return timeProgram(false);
        Shell("rm -f '" + card.string() + "'/*");
        return Seconds([&] { Shell(command); });
    };
    // A first pair, not counted, lays out the card image and warms the caches for both.
    timeProgram(options.verify);
    timeReference();
    std::vector<double> program, tools, ratios;
    for (int pair = 0; pair < options.pairs; ++pair) {
        // Each goes first in every other pair, so neither always finds the card freshly emptied.
        const bool programFirst = pair % 2 == 0;
        const double first = programFirst ? 0 : timeReference();
        const double run = timeProgram(options.verify);
        const double reference = programFirst ? timeReference() : first;
        if (run < 0 || reference < 0) {
            std::printf("failed: the program did not copy all %d files\n", files);
            return 1;
        }
        program.push_back(megabytes / run);
        tools.push_back(megabytes / reference);
        ratios.push_back(reference / run);
    }
    std::printf("%d files, %.0f MB, %s card; %d pairs after one not counted, in alternating order\n", files, megabytes,
                mounted->Kind().c_str(), options.pairs);
    Spread(options.verify ? "velbrook, copies read back" : "velbrook, whole run", program, "MB/s");
    Spread(options.verify ? "velbrook, no read-back" : "find | cp + flush", tools, "MB/s");
    Spread("throughput ratio", ratios, "x   ");
    fs::remove_all(library);
    return 0;
}

// Adds songs `from` .. `to` - 1 to the library, each path 150 characters long;
// sparse, so the library takes no room.
void AddSongs(const fs::path& library, int from, int to) {
    for (int i = from; i < to; ++i) {
        const fs::path folder = library / ("Artist " + std::to_string(i % 100) + " with a longer name") /
                                ("Album " + std::to_string(i % 10000) + " of the collection");
        if (i < 10000) fs::create_directories(folder);
        std::string name = "Track " + std::to_string(i) + " ";
        const std::size_t used = Text(folder).size() + 1 + name.size() + 4;
        name.append(used < 150 ? 150 - used : 0, 'x');
        const fs::path song = folder / (name + ".mp3");
        std::ofstream(song).put('x');
        fs::resize_file(song, 1 << 20);
    }
}

// At two library sizes: the program's peak memory and its whole run (mostly the
// scan: the card fills after a few songs) beside `find` listing the same files.
int Memory(const Options& options) {
    const fs::path work = fs::temp_directory_path() / "velbrook-bench-program";
    fs::remove_all(work);
    const fs::path library = work / "library";
    const fs::path card = work / "card";
    const auto mounted = velbrook::test::MakeCard("tmpfs", card.string(), (work / "card.img").string(), 8 << 20);
    if (!mounted->Ready()) {
        std::printf("skipped: tmpfs card not available: %s\n", mounted->Reason().c_str());
        return 0;
    }
    WriteProfile(work, library, card);
    const std::string find = "find '" + library.string() + "' -type f > /dev/null";
    std::printf("songs with 150-character paths; the card fills after a few; medians of %d runs\n", options.pairs);
    std::printf("%-8s %12s %12s %12s %10s\n", "songs", "peak MB", "run s", "find s", "run/find");
    int songs = 0;
    double firstPeak = 0;
    for (const int size : {100000, 250000}) {
        AddSongs(library, songs, size);
        std::vector<double> peaks, runs, finds;
        for (int round = 0; round < options.pairs; ++round) {
            Shell("rm -f '" + card.string() + "'/*");
            const ProgramRun run = RunProgram(options, work);
            peaks.push_back(run.peakMegabytes);
            runs.push_back(run.seconds);
            finds.push_back(Seconds([&] { Shell(find); }));
        }
        std::printf("%-8d %12.1f %12.2f %12.2f %10.2f\n", size, Median(peaks), Median(runs), Median(finds),
                    Median(runs) / Median(finds));
        if (songs > 0) {
            std::printf("growth per song from %d to %d songs: %.0f bytes\n", songs, size,
                        (Median(peaks) - firstPeak) * 1024 * 1024 / (size - songs));
        }
        firstPeak = Median(peaks);
        songs = size;
    }
    fs::remove_all(library);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string next = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--program")
            options.program = next, ++i;
        else if (arg == "--card")
            options.card = next, ++i;
        else if (arg == "--shape")
            options.shape = next, ++i;
        else if (arg == "--pairs")
            options.pairs = std::stoi(next), ++i;
        else if (arg == "--verify")
            options.verify = true;
        else if (arg == "--memory")
            options.memory = true;
    }
    if (options.program.empty() || !std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "usage: bench_program --program PATH [--card tmpfs|exfat] [--shape big|songs] [--verify] "
                     "[--memory]; needs DISPLAY\n");
        return 2;
    }
    return options.memory ? Memory(options) : Throughput(options);
}
