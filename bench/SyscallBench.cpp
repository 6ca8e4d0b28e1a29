// System calls the engine makes for each song it copies, counted by strace:
// those that open, move, flush and rename a song's data apart from the rest
// (the checks and bookkeeping, run safety included).
// Usage: bench_syscalls [--files N]      (needs strace; root for the tmpfs card)
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "BenchHost.h"
#include "BenchView.h"
#include "cards/Cards.h"

namespace fs = std::filesystem;
using namespace velbrook;
using namespace velbrook::bench;

namespace {

// Neither path has to exist: calling access() on one leaves a line holding its text in the strace
// log, and main finds the limits of the copying by searching for these two texts.
constexpr const char* kBegin = "/velbrook-bench-copies-begin";
constexpr const char* kEnd = "/velbrook-bench-copies-end";

// Marks in the trace where the copies begin.
class MarkingView : public BenchView {
public:
    // May be called for song after song, but marked_ lets only the first call through, so work
    // done before the first copy stays out of the counts.
    void SongStarted(CopyPhase, const std::string&) override {
        if (!marked_) {
            marked_ = true;
            (void)::access(kBegin, F_OK);
        }
    }

private:
    bool marked_ = false;
};

// The half that runs under strace: it builds a library and a card, then copies between the two
// markers. Its return code travels back through strace to main.
int Traced(int files) {
    const fs::path work = fs::temp_directory_path() / "velbrook-bench-syscalls";
    const fs::path library = work / "library";
    const fs::path card = work / "card";
    MakeLibrary(library, files, files / 10, 64 * 1024);
    // Declared before the host, the view and the engine, so the card object is destroyed after
    // them.
    const auto mounted = test::MakeCard("tmpfs", card.string(), (work / "card.img").string(), 256 << 20);
    if (!mounted->Ready()) {
        std::printf("skipped: tmpfs card not available: %s\n", mounted->Reason().c_str());
        // strace exits with the status of the program it ran, so this nonzero code makes main
        // report a skip instead of reading the log.
        return 3;
    }
    BenchHost host(work, card);
    MarkingView view;
    view.source = Text(library);
    view.destination = "E:\\";
    BenchEngine bench(host, view);
    // The end marker follows the return of CopyAll, so what the engine does after the last song is
    // counted as well.
    RequireCompleted(bench.CopyAll());
    (void)::access(kEnd, F_OK);
    return 0;
}

// Opening, moving, flushing and renaming a song's data, and closing its files.
bool MovesData(const std::string& call) {
    // Calls are sorted by name alone, whatever file they touch: an open made for bookkeeping
    // counts here too.
    static const std::set<std::string> data = {
        "openat",          "open",      "close", "read",   "write",  "pread64",  "pwrite64",  "sendfile",
        "copy_file_range", "fdatasync", "fsync", "syncfs", "rename", "renameat", "renameat2", "lseek"};
    return data.contains(call);
}

}  // namespace

// Started by hand, the program launches itself again with --traced under strace; the second
// process copies, and the first one then reads the log.
int main(int argc, char** argv) {
    int files = 2000;
    bool traced = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) files = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--traced") == 0) traced = true;
    }
    if (traced) return Traced(files);

    const std::string log = (fs::temp_directory_path() / "velbrook-bench-syscalls.log").string();
    // The link holds the full path of the running binary, so the relaunch depends on neither
    // argv[0] nor the working directory.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // -f follows threads and child processes and puts a process id before each line, which the
    // pattern below expects; -qq keeps attach and exit messages out.
    if (Shell("strace -f -qq -o '" + log + "' '" + self + "' --traced --files " + std::to_string(files)) != 0) {
        std::printf("skipped: the traced run did not complete (strace installed? root for the card?)\n");
        return 0;
    }
    std::ifstream in(log);
    std::string line;
    bool counting = false;
    std::map<std::string, long> other;
    long moving = 0;
    // Captures "openat" from a line such as "1234 openat(". A call that strace splits between
    // threads is counted once: its resumed line has "<..." after the id and does not match.
    const std::regex call(R"(^\d+\s+([a-z0-9_]+)\()");
    while (std::getline(in, line)) {
        // The begin marker's own call is counted among the others, 1/2000 of a call per song by
        // default; the end marker leaves the loop before it is counted.
        if (line.find(kBegin) != std::string::npos) counting = true;
        if (line.find(kEnd) != std::string::npos) break;
        std::smatch match;
        if (!counting || !std::regex_search(line, match, call)) continue;
        if (MovesData(match[1])) {
            ++moving;
        } else {
            ++other[match[1]];
        }
    }
    long others = 0;
    for (const auto& [name, count] : other) others += count;
    std::printf("%d songs copied onto a tmpfs card, traced from the first copy to the run's end\n", files);
    std::printf("%-44s %8.2f\n", "calls per song that open, move, flush its data", static_cast<double>(moving) / files);
    std::printf("%-44s %8.2f\n", "all other calls per song", static_cast<double>(others) / files);
    for (const auto& [name, count] : other) {
        std::printf("  %-42s %8.2f\n", name.c_str(), static_cast<double>(count) / files);
    }
    fs::remove(log);
    return 0;
}
