#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cards/Cards.h"
#include "support/TempDir.h"

namespace velbrook::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kCardBytes = 24 << 20;

// `velbrook fill` run as a process on a real card (tmpfs or exFAT) pinned
// as E:, in a home of its own.
class CommandLineE2eTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        card = MakeCard(GetParam(), Card().string(), (dir.Path() / "card.img").string(), kCardBytes);
        if (!card->Ready()) GTEST_SKIP() << card->Reason();
        WriteText(dir.Path() / "home/.config/velbrook/drives", "E: " + Card().string() + " removable\n");
    }

    fs::path Card() const { return dir.Path() / "card"; }
    fs::path Home() const { return dir.Path() / "home"; }

    // The program's exit code for a whole command line, run in the test's own home only.
    int ExitOf(const std::string& arguments) const {
        const std::string home = Home().string();
        const std::string command = "env -u DISPLAY HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                                    "/.config' XDG_DATA_HOME='" + home + "/.local/share' XDG_STATE_HOME='" + home +
                                    "/.local/state' " + VELBROOK_PROGRAM + " " + arguments + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path Music() const { return dir.Path() / "music"; }

    void AddSongs(int count, std::size_t bytes) {
        for (int i = 0; i < count; ++i) WriteFile(Music() / ("Album/song " + std::to_string(i) + ".mp3"), bytes, i);
    }

    struct Result {
        int exit = -1;
        std::vector<std::string> lines;  // standard output
    };

    // Runs the program with `arguments`; `onLine` sees each line of its output and may stop it.
    Result Run(const std::string& arguments, const std::function<void(const std::string&, pid_t)>& onLine = {}) {
        int pipeEnds[2];
        EXPECT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(pipeEnds[1], 1);
            ::close(pipeEnds[0]);
            const std::string home = Home().string();
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
            ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
            ::unsetenv("DISPLAY");
            const std::string command = std::string(VELBROOK_PROGRAM) + " fill --source '" + Music().string() +
                                        "' --destination 'E:\\' " + arguments + " 2>/dev/null";
            ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        Result result;
        std::unique_ptr<FILE, int (*)(FILE*)> out(::fdopen(pipeEnds[0], "r"), &std::fclose);
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, out.get())) {
            std::string line(buffer);
            if (!line.empty() && line.back() == '\n') line.pop_back();
            result.lines.push_back(line);
            if (onLine) onLine(line, child);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

    std::vector<std::string> CardFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(Card())) {
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void ExpectWholeCopies() const {
        for (const auto& name : CardFiles()) {
            EXPECT_FALSE(name.starts_with(".velbrook-")) << "an unfinished copy: " << name;
            if (name.starts_with(".velbrook-")) continue;
            EXPECT_EQ(ReadText(Card() / name), ReadText(Music() / "Album" / name)) << name << " is no whole copy";
        }
    }

    TempDir dir;
    std::unique_ptr<velbrook::test::Card> card;
};

TEST_P(CommandLineE2eTest, AWholeFillWithJsonEvents) {
    AddSongs(30, 1 << 20);
    const Result result = Run("--json");
    EXPECT_EQ(result.exit, 0);
    ExpectWholeCopies();
    const std::size_t copied = CardFiles().size();
    EXPECT_GT(copied, 5u);
    EXPECT_LT(copied, 30u) << "the card is full before the library is";
    // Every line is a JSON object, and the events add up.
    std::string lines;
    for (const auto& line : result.lines) lines += line + "\n";
    const std::string check =
        "python3 -c 'import json,sys; e=[json.loads(l) for l in sys.stdin]; "
        "print(sum(x[\"event\"]==\"copied\" for x in e), e[0][\"event\"], e[-1][\"result\"])'";
    WriteText(dir.Path() / "events.txt", lines);
    EXPECT_EQ(CommandOutput(check + " < '" + (dir.Path() / "events.txt").string() + "'"),
              std::to_string(copied) + " scanned completed");
}

TEST_P(CommandLineE2eTest, InterruptedRunKeepsOnlyWholeSongsAndEndsWith130) {
    AddSongs(30, 1 << 20);
    bool interrupted = false;
    // Ctrl-C as soon as the first copy is being written.
    const Result result = Run("--json", [&](const std::string& line, pid_t child) {
        if (interrupted || line.find("\"scanned\"") == std::string::npos) return;
        for (int i = 0; i < 5000 && fs::is_empty(Card()); ++i) ::usleep(200);
        interrupted = true;
        ::kill(child, SIGINT);
    });
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(result.exit, 130);
    EXPECT_NE(result.lines.back().find("\"stopped\""), std::string::npos) << result.lines.back();
    ASSERT_TRUE(card->Remount());
    ExpectWholeCopies();
    EXPECT_LT(CardFiles().size(), 20u);
}

TEST_P(CommandLineE2eTest, ARefusedDestinationWritesNothing) {
    AddSongs(3, 1000);
    WriteFile(Card() / "old.mp3", 100, 1);
    const std::string folder = (dir.Path() / "plain").string();
    fs::create_directories(folder);
    EXPECT_EQ(ExitOf("fill --destination '" + folder + "' --source '" + Music().string() + "'"), 2)
        << "a folder on a fixed disk is no destination";
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(ExitOf("fill --bogus"), 2);
    EXPECT_EQ(CardFiles(), std::vector<std::string>{"old.mp3"});
}

TEST_P(CommandLineE2eTest, DryRunWritesNothingAndListsTheSameOrderAsTheRun) {
    AddSongs(12, 100000);
    WriteFile(Card() / "song 3.mp3", 100, 1);
    const Result dry = Run("--dry-run --seed 99");
    EXPECT_EQ(dry.exit, 0);
    EXPECT_EQ(CardFiles(), std::vector<std::string>{"song 3.mp3"}) << "a dry run deletes and writes nothing";
    EXPECT_EQ(dry.lines.size(), 12u) << "the card holds the whole selection";

    const Result real = Run("--seed 99 --json");
    EXPECT_EQ(real.exit, 0);
    std::vector<std::string> order;
    for (const auto& line : real.lines) {
        const auto at = line.find("\"source\":\"");
        if (line.find("\"copied\"") == std::string::npos || at == std::string::npos) continue;
        const auto start = at + 10;
        order.push_back(line.substr(start, line.find('"', start) - start));
    }
    ASSERT_EQ(order.size(), dry.lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::string source = order[i];
        // JSON doubles each backslash.
        for (std::size_t at = 0; (at = source.find("\\\\", at)) != std::string::npos; ++at) source.erase(at, 1);
        EXPECT_TRUE(dry.lines[i].starts_with(source + " -> ")) << i << ": " << dry.lines[i] << " vs " << source;
    }
    ExpectWholeCopies();
}

TEST_P(CommandLineE2eTest, ASavedDestinationOnAnotherCardIsNotEmptied) {
    AddSongs(3, 1000);
    EXPECT_EQ(Run("--save --keep-old").exit, 0);
    const fs::path stored = dir.Path() / "home/.config/velbrook/registry/HKCU/Software/Velbrook";
    EXPECT_FALSE(ReadText(stored / "12").empty()) << "the card's identity is kept with the destination";
    EXPECT_EQ(ReadText(stored / "1"), "E:\\");
    // Another card now holds E: (as far as the stored identity can tell).
    WriteText(stored / "12", "uuid:0000-0000");
    EXPECT_EQ(ExitOf("fill --delete-old --source '" + Music().string() + "'"), 2);
    EXPECT_EQ(CardFiles().size(), 3u) << "nothing was deleted";
}

std::string KindName(const testing::TestParamInfo<std::string>& card) { return card.param; }

INSTANTIATE_TEST_SUITE_P(Cards, CommandLineE2eTest, testing::Values("tmpfs", "exfat"), KindName);

}  // namespace
}  // namespace velbrook::test
