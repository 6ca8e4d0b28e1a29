#include "platform/common/ConversionCache.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;

constexpr const char* kKey = "/music/a.flac\n1000\n7\n192";

// A second process over the same cache folder: it runs `work` and ends as
// soon as the parent says so, without letting go of anything by itself.
class OtherProcess {
public:
    template <typename Work>
    explicit OtherProcess(Work work) {
        int toChild[2];
        int toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            const std::string said = work();
            (void)!::write(toParent[1], said.data(), said.size() + 1);
            char go = 0;
            (void)!::read(toChild[0], &go, 1);
            // Dies holding whatever it holds: the system must let go of it.
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        toChild_ = toChild[1];
        fromChild_ = toParent[0];
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;
    ~OtherProcess() { End(); }

    // What the work returned, once it is done.
    std::string Said() {
        std::string text;
        char c = 0;
        while (::read(fromChild_, &c, 1) == 1 && c != '\0') text += c;
        return text;
    }
    void End() {
        if (pid_ <= 0) return;
        (void)!::write(toChild_, "g", 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(toChild_);
        ::close(fromChild_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

void Fill(const fs::path& path, char byte, std::size_t size) {
    std::ofstream(path, std::ios::binary) << std::string(size, byte);
}

std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Two fills converting the same song at once each write a file of their own,
// and the one kept first stays whole: the second never replaces it.
TEST(ConversionCacheTest, TwoProcessesConvertingOneSongNeverShareAFile) {
    TempDir dir;
    const fs::path folder = dir.Path() / "cache";
    ConversionCache cache(folder);
    auto mine = cache.Scratch(kKey);
    OtherProcess other([&] {
        ConversionCache theirs(folder);
        auto scratch = theirs.Scratch(kKey);
        Fill(scratch.path, 'B', 300000);
        return scratch.path.string();
    });
    const std::string theirScratch = other.Said();
    EXPECT_NE(theirScratch, mine.path.string());
    Fill(mine.path, 'A', 200000);
    const auto kept = cache.Keep(std::move(mine), kKey, 1 << 30);
    ASSERT_TRUE(kept);
    // The other process publishes its own conversion after ours.
    ConversionCache again(folder);
    const auto second = again.Keep({theirScratch, 0, nullptr}, kKey, 1 << 30);
    ASSERT_TRUE(second);
    EXPECT_EQ(ReadText(kept->path), std::string(200000, 'A'));
    EXPECT_EQ(second->bytes, 200000);
    other.End();
    EXPECT_EQ(Files(folder), std::vector<std::string>{kept->path.filename().string()}) << "no scratch file is left";
}

// A file that another process uses stays however small the limit, and goes
// once that process has died.
TEST(ConversionCacheTest, AFileInUseByAnotherProcessIsNeverEvicted) {
    TempDir dir;
    const fs::path folder = dir.Path() / "cache";
    ConversionCache cache(folder);
    auto scratch = cache.Scratch(kKey);
    Fill(scratch.path, 'A', 100000);
    const fs::path path = cache.Keep(std::move(scratch), kKey, 1 << 30)->path;
    // Filled in the other process only, which ends holding it.
    std::optional<ConversionCache::Entry> held;
    OtherProcess other([&] {
        ConversionCache theirs(folder);
        held = theirs.Find(kKey);
        return std::string(held ? "held" : "missing");
    });
    ASSERT_EQ(other.Said(), "held");
    cache.Trim(0);
    EXPECT_FALSE(cache.MakeRoom()) << "the only file is in use";
    EXPECT_TRUE(fs::exists(path));
    other.End();
    EXPECT_TRUE(cache.MakeRoom());
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace velbrook
