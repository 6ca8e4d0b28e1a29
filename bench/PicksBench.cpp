// The tag scan that rules and ratings need, and their draw, against what
// they do beside: the first scan of a library with TagLib against reading
// each song's first 64 KB on as many threads; a rescan of the same songs
// unchanged (the kept catalog, a look at each song); and a whole draw of the
// library by a rule and by ratings against the plain draw.
// Usage: bench_picks [--files N] [--pairs N]   (needs ffmpeg for the songs)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "BenchHost.h"
#include "common/PathStore.h"
#include "copy_engine/DrawPool.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/SongChoice.h"
#include "platform/common/TagCatalog.h"
#include "platform/taglib/SongFactsReader.h"

namespace fs = std::filesystem;
using namespace velbrook;
using namespace velbrook::bench;

namespace {

// Path texts are host paths here.
class HostPaths : public PathMap {
public:
    std::optional<std::string> ToHost(const std::string& text) const override { return text; }
    std::optional<std::string> ToText(const std::string& hostPath) const override { return hostPath; }
};

// `files` MP3s of a second, ten a folder, each its own copy of one tagged song.
PathStore MakeSongs(const fs::path& root, int files) {
    const fs::path model = root / "model.mp3";
    fs::create_directories(root);
    Shell(
        "ffmpeg -loglevel error -f lavfi -i sine=duration=1 -metadata title=Tone -metadata artist=Band "
        "-metadata genre=Rock -metadata date=1994 '" +
        model.string() + "'");
    PathStore songs;
    for (int i = 0; i < files; ++i) {
        const fs::path folder = root / ("album" + std::to_string(i / 10));
        if (i % 10 == 0) fs::create_directories(folder);
        const fs::path song = folder / ("song" + std::to_string(i) + ".mp3");
        fs::copy_file(model, song, fs::copy_options::overwrite_existing);
        songs.Add(song.string());
    }
    return songs;
}

// Each song's first 64 KB, read on `threads` threads.
void ReadHeads(const PathStore& songs, unsigned threads) {
    std::atomic<std::size_t> next = 0;
    std::vector<std::jthread> readers;
    for (unsigned t = 0; t < threads; ++t) {
        readers.emplace_back([&] {
            std::vector<char> buffer(64 << 10);
            for (std::size_t i = next++; i < songs.Count(); i = next++) {
                std::ifstream in(std::string(songs.At(i)), std::ios::binary);
                in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            }
        });
    }
}

// A whole draw: every song of the pool taken, as a run that never fills the card takes them.
double DrawAll(std::size_t songs, const SongChoice* choice) {
    return Seconds([&] {
        DrawPool pool(songs, choice ? choice->Weights() : nullptr);
        for (std::uint32_t i = 0; i < songs; ++i) {
            if (!choice || choice->Of(i) == SongChoice::Verdict::Drawn) pool.Insert(i);
        }
        RandomDraw random = RandomDraw::FromSystem();
        while (pool.Count() > 0) {
            random.Randomize();
            pool.Remove(pool.IndexAtWeight(RandomDraw::Position(pool.Weight(), random.Rnd())));
        }
    });
}

void Row(const char* label, const std::vector<double>& ours, const std::vector<double>& reference) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / reference[i]);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%-44s %9.3f s %9.3f s %7.2f x (%.2f .. %.2f)\n", label, Median(ours), Median(reference),
                Median(ratios), *low, *high);
}

}  // namespace

int main(int argc, char* argv[]) {
    int files = 100000;
    int pairs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0) files = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--pairs") == 0) pairs = std::atoi(argv[i + 1]);
    }
    if (Shell("command -v ffmpeg > /dev/null") != 0) {
        std::printf("skipped: needs ffmpeg to make the songs\n");
        return 0;
    }
    const fs::path work = fs::temp_directory_path() / "velbrook-bench-picks";
    fs::remove_all(work);
    const PathStore songs = MakeSongs(work / "library", files);
    const HostPaths paths;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<double> scans, heads, rescans, looks;
    std::vector<SongFacts> facts;
    for (int pair = 0; pair < pairs; ++pair) {
        fs::remove(work / "tags.txt");
        TagCatalog first(paths, work / "tags.txt", ReadSongFacts);
        scans.push_back(Seconds([&] { facts = first.FactsOf(songs, {}, {}); }));
        heads.push_back(Seconds([&] { ReadHeads(songs, threads); }));
        TagCatalog later(paths, work / "tags.txt", ReadSongFacts);
        rescans.push_back(Seconds([&] { later.FactsOf(songs, {}, {}); }));
        // The same looks the catalog makes: each song's size and time of change.
        std::int64_t stamps = 0;
        looks.push_back(Seconds([&] {
            std::error_code error;
            for (std::size_t i = 0; i < songs.Count(); ++i) {
                const std::string song(songs.At(i));
                stamps += static_cast<std::int64_t>(fs::file_size(song, error));
                stamps += fs::last_write_time(song, error).time_since_epoch().count();
            }
        }));
        if (stamps == 0) std::printf("no song could be looked at\n");
    }
    // Half the songs rated 5 stars, a tenth outside the rule: the draw meets every case.
    for (std::size_t i = 0; i < facts.size(); ++i) {
        facts[i].rating = i % 2 == 0 ? 5 : SongFacts::kUnrated;
        if (i % 10 == 0) facts[i].genre = "Pop";
    }
    std::vector<double> chosen, plain;
    for (int pair = 0; pair < pairs; ++pair) {
        chosen.push_back(Seconds([&] {
            const SongChoice choice(SongQuery::Parse("genre:rock year:1990..1999 -artist:live"), true, facts);
            DrawAll(facts.size(), &choice);
        }));
        plain.push_back(DrawAll(facts.size(), nullptr));
    }
    std::printf("%d songs of %ju bytes, %d pairs; %u reading threads\n", files,
                static_cast<std::uintmax_t>(fs::file_size(std::string(songs.At(0)))), pairs, threads);
    std::printf("%-44s %11s %11s %s\n", "", "velbrook", "reference", "ratio (spread)");
    Row("first tag scan | reading each song's 64 KB", scans, heads);
    Row("rescan of unchanged songs | a look at each", rescans, looks);
    Row("draw by a rule and ratings | plain draw", chosen, plain);
    std::printf("the rescan is to take at most 5 s at 100,000 songs\n");
    fs::remove_all(work);
    return 0;
}
