#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "cards/Cards.h"
#include "conversion/ToneSongs.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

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

    using Result = ProgramRun;

    // A fill of the card from the music folder with `arguments`; `onLine` sees each line of its output and may stop it.
    Result Run(const std::string& arguments, const std::function<void(const std::string&, pid_t)>& onLine = {}) {
        return RunCommand("fill --source '" + Music().string() + "' --destination 'E:\\' " + arguments, onLine);
    }
    Result Shuffle(const std::string& arguments, const std::function<void(const std::string&, pid_t)>& onLine = {}) {
        return RunCommand("shuffle --destination 'E:\\' " + arguments, onLine);
    }

    Result RunCommand(const std::string& commandLine, const std::function<void(const std::string&, pid_t)>& onLine) {
        return RunInHome(std::string(VELBROOK_PROGRAM) + " " + commandLine + " 2>/dev/null", Home(), onLine);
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
        EXPECT_FALSE(fs::exists(Card() / ".velbrook-incoming")) << "the run's staging folder is left";
        for (const auto& name : CardFiles()) {
            EXPECT_FALSE(name.starts_with(".velbrook-")) << "an unfinished copy: " << name;
            if (name.starts_with(".velbrook-")) continue;
            EXPECT_EQ(ReadText(Card() / name), ReadText(Music() / "Album" / name)) << name << " is no whole copy";
        }
    }

    // On a card of the kernel's drivers: fsck finds the image clean, and it holds the bytes the mount showed.
    void ExpectCleanImage() {
        auto* kernelCard = dynamic_cast<KernelCard*>(card.get());
        if (!kernelCard || !kernelCard->Ready()) return;
        EXPECT_EQ(kernelCard->Check(), "") << "the card's image is damaged";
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

// The fields of each JSON event of a kind, raw, in order: "source|target" or "path".
std::vector<std::string> EventsOf(const std::vector<std::string>& lines, const std::string& event) {
    const auto field = [](const std::string& line, const std::string& name) {
        const auto at = line.find("\"" + name + "\":\"");
        if (at == std::string::npos) return std::string{};
        const auto start = at + name.size() + 4;
        return line.substr(start, line.find("\",", start) - start);
    };
    std::vector<std::string> found;
    for (const auto& line : lines) {
        if (!line.starts_with("{\"event\":\"" + event + "\"")) continue;
        found.push_back(line.find("\"source\"") != std::string::npos
                            ? field(line, "source") + "|" + field(line, "target")
                            : field(line, "path"));
    }
    return found;
}

TEST_P(CommandLineE2eTest, DryRunWritesNothingAndTellsItInPlainLines) {
    AddSongs(12, 100000);
    WriteFile(Card() / "song 3.mp3", 100, 1);
    const Result dry = Run("--dry-run --seed 99");
    EXPECT_EQ(dry.exit, 0);
    EXPECT_EQ(CardFiles(), std::vector<std::string>{"song 3.mp3"}) << "a dry run deletes and writes nothing";
    ASSERT_EQ(dry.lines.size(), 14u) << "the card holds the whole selection";
    EXPECT_EQ(dry.lines.front(), "Would delete " + (Card() / "song 3.mp3").string());
    EXPECT_TRUE(dry.lines[1].starts_with(Music().string() + "/Album/song ")) << "host paths: " << dry.lines[1];
    EXPECT_EQ(dry.lines.back(), "A run would copy 12 songs, 1.1 MB.");
}

// With the same seed and an unchanged card, a dry run lists exactly the
// songs the run then copies, in its order, and the songs it deletes: on a
// card that the library overfills, with songs of odd sizes that each end in
// a part of a cluster, in either mode and with room kept free.
TEST_P(CommandLineE2eTest, ADryRunListsExactlyWhatTheRunDoes) {
    for (int i = 0; i < 40; ++i) {
        WriteFile(Music() / ("Album/song " + std::to_string(i) + ".mp3"), 400000 + 37813 * (i % 11) + i * 4099, i);
    }
    for (const char* mode : {"--delete-old", "--keep-old --keep-free 2"}) {
        SCOPED_TRACE(mode);
        for (const auto& entry : fs::directory_iterator(Card())) fs::remove_all(entry.path());
        for (int i = 0; i < 4; ++i) WriteFile(Card() / ("song " + std::to_string(i * 3) + ".mp3"), 900001 + i, 100 + i);
        WriteFile(Card() / "other.mp3", 2000000, 7);
        const std::string arguments = std::string(mode) + " --seed 7 --json";
        const Result dry = Run("--dry-run " + arguments);
        const Result real = Run(arguments);
        ASSERT_EQ(dry.exit, 0);
        ASSERT_EQ(real.exit, 0);
        const auto wouldCopy = EventsOf(dry.lines, "would_copy");
        EXPECT_LT(wouldCopy.size(), 40u) << "the card is overfilled";
        EXPECT_GT(wouldCopy.size(), 5u);
        EXPECT_EQ(wouldCopy, EventsOf(real.lines, "copied"));
        EXPECT_EQ(EventsOf(dry.lines, "would_delete"), EventsOf(real.lines, "deleted"));
    }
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

// What the card, the computer's disk and the source hold after a run that
// could reach outside the card or had nothing to put in place of what it
// would delete: each case starts from a card with two old songs.
TEST_P(CommandLineE2eTest, NothingOutsideTheCardFolderAndNoDeletionWithoutACopy) {
    const fs::path host = dir.Path() / "host-folder";
    const fs::path bound = dir.Path() / "card-seen-elsewhere";
    struct Case {
        const char* what;
        std::function<bool()> setUp;  // false: the case cannot be laid out here
        std::string arguments;
        int exit;
    };
    const auto bindHostFolderAt = [&](const fs::path& where) {
        fs::create_directories(where);
        return ::mount(host.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) == 0;
    };
    const std::string source = " --source '" + Music().string() + "' --destination 'E:\\'";
    const std::vector<Case> cases = {
        {"a numbered folder on another disk", [&] { return bindHostFolderAt(Card() / "001"); },
         source + " --delete-old --per-folder 5", 2},
        {"a numbered folder that is a link",
         [&] {
             std::error_code error;
             fs::create_directory_symlink(host, Card() / "001", error);
             return !error;
         },
         source + " --delete-old --per-folder 5", 2},
        {"a file where a numbered folder goes",
         [&] {
             WriteFile(Card() / "001", 10, 3);
             return true;
         },
         source + " --delete-old --per-folder 5", 2},
        {"the card's folder mounted again as the source",
         [&] {
             fs::create_directories(bound);
             return ::mount(Card().c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) == 0;
         },
         " --source '" + bound.string() + "' --destination 'E:\\' --delete-old", 2},
        {"every song excluded", [] { return true; }, source + " --delete-old --exclude '*'", 1},
        {"a margin larger than the card", [] { return true; }, source + " --delete-old --keep-free 1000000", 1},
        {"a margin beyond any card", [] { return true; }, source + " --delete-old --keep-free 99999999999", 2},
        {"a refresh with a numbered folder on another disk", [&] { return bindHostFolderAt(Card() / "001"); },
         source + " --refresh 100 --per-folder 5", 2},
        {"a refresh from the card's folder mounted again as the source",
         [&] {
             fs::create_directories(bound);
             return ::mount(Card().c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) == 0;
         },
         " --source '" + bound.string() + "' --destination 'E:\\' --refresh 100", 2},
        {"a rule no song meets", [] { return true; }, source + " --delete-old --only genre:jazz", 1},
        {"a pinned playlist that cannot be read", [] { return true; },
         source + " --delete-old --pin '" + (dir.Path() / "no-such.m3u").string() + "'", 2},
    };
    AddSongs(6, 1000);
    WriteFile(host / "Precious.mp3", 3000, 8);
    for (const Case& c : cases) {
        WriteFile(Card() / "Old 1.mp3", 4000, 41);
        WriteFile(Card() / "Old 2.wma", 4000, 42);
        if (!c.setUp()) {
            std::cout << "note: case \"" << c.what << "\" left out: this card holds no links\n";
        } else {
            EXPECT_EQ(ExitOf("fill" + c.arguments), c.exit) << c.what;
            std::vector<std::string> left = CardFiles();
            std::erase(left, "001");
            std::erase(left, "Precious.mp3");
            EXPECT_EQ(left, (std::vector<std::string>{"Old 1.mp3", "Old 2.wma"})) << c.what;
            EXPECT_EQ(std::distance(fs::directory_iterator(host), fs::directory_iterator{}), 1) << c.what;
            EXPECT_EQ(ReadText(host / "Precious.mp3").size(), 3000u) << c.what;
            EXPECT_EQ(std::distance(fs::directory_iterator(Music() / "Album"), fs::directory_iterator{}), 6) << c.what;
        }
        ::umount2((Card() / "001").c_str(), MNT_DETACH);
        ::umount2(bound.c_str(), MNT_DETACH);
        for (const auto& entry : fs::directory_iterator(Card())) fs::remove_all(entry.path());
    }
}

// A folder on the card that carries a song's name is that song's skip; the
// counts hold exactly the songs put on the card.
TEST_P(CommandLineE2eTest, ANameTakenByAFolderSkipsThatSongOnly) {
    AddSongs(8, 1000);
    fs::create_directories(Card() / "song 3.mp3");
    fs::create_directories(Card() / "Velbrook.m3u8");
    const Result result = Run("--json --playlist");
    EXPECT_EQ(result.exit, 0);
    EXPECT_TRUE(fs::is_directory(Card() / "song 3.mp3"));
    ASSERT_FALSE(result.lines.empty());
    EXPECT_NE(result.lines.back().find("\"copied\":7,"), std::string::npos) << result.lines.back();
    EXPECT_EQ(CardFiles().size(), 7u);
    ExpectWholeCopies();
    const std::string report = ReadText(Home() / ".local/state/velbrook/last-run.txt");
    EXPECT_NE(report.find("Skipped, the name is taken on the card: 1\n"), std::string::npos) << report;
}

// A reader that stops early ends the output, not the run: the songs are
// whole and the report is written. Names that differ in letter case only are
// told apart in the report, each on one line.
TEST_P(CommandLineE2eTest, AClosedOutputEndsOnlyTheOutput) {
    AddSongs(20, 200000);
    WriteFile(Music() / "Album/Odd\nName.mp3", 1000, 50);
    WriteFile(Music() / "Album/odd\nname.mp3", 1000, 51);
    const std::string home = Home().string();
    const std::string command = "env -u DISPLAY HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                                "/.config' XDG_DATA_HOME='" + home + "/.local/share' XDG_STATE_HOME='" + home +
                                "/.local/state' " + VELBROOK_PROGRAM + " fill --json --source '" + Music().string() +
                                "' --destination 'E:\\' 2>/dev/null | head -1 > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string report = ReadText(Home() / ".local/state/velbrook/last-run.txt");
    EXPECT_NE(report.find("Result: completed\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Skipped, another song of the same name: 1\n  "), std::string::npos) << report;
    EXPECT_NE(report.find("Album/odd\\nname.mp3\n"), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("\n"));
    EXPECT_GT(CardFiles().size(), 5u);
    for (const auto& name : CardFiles()) {
        // The odd name lands under a card-safe name on exFAT.
        if (name.starts_with("Odd")) continue;
        EXPECT_EQ(ReadText(Card() / name), ReadText(Music() / "Album" / name)) << name << " is no whole copy";
    }
}

// A run that deleted the card's songs and found room for none of the source's
// leaves no playlist naming songs that are gone.
TEST_P(CommandLineE2eTest, APlaylistOfDeletedSongsGoesWithThem) {
    WriteFile(Music() / "Album/too big.mp3", kCardBytes + (1 << 20), 1);
    WriteFile(Card() / "Old 1.mp3", 4000, 41);
    WriteText(Card() / "Velbrook.m3u8", "#EXTM3U\nOld 1.mp3\n");
    // No song could take the old one's place: nothing is deleted.
    EXPECT_EQ(Run("--delete-old --playlist").exit, 1);
    EXPECT_EQ(CardFiles(), (std::vector<std::string>{"Old 1.mp3", "Velbrook.m3u8"}));
    WriteFile(Music() / "Album/new.mp3", 3000, 2);
    EXPECT_EQ(Run("--delete-old --playlist").exit, 0);
    EXPECT_EQ(CardFiles(), (std::vector<std::string>{"Velbrook.m3u8", "new.mp3"}));
    EXPECT_EQ(ReadText(Card() / "Velbrook.m3u8").find("Old 1"), std::string::npos);
}

// Stored counts beyond what the Options dialog offers are no counts to run with.
TEST_P(CommandLineE2eTest, AStoredCountOutOfRangeRefusesTheRun) {
    AddSongs(3, 1000);
    WriteFile(Card() / "Old 1.mp3", 4000, 41);
    const fs::path stored = dir.Path() / "home/.config/velbrook/registry/HKCU/Software/Velbrook";
    for (const auto& [number, text] : {std::pair{"10", "1000000000001"}, std::pair{"8", "-5"}}) {
        WriteText(stored / number, text);
        EXPECT_EQ(Run("--delete-old").exit, 2) << number << " = " << text;
        EXPECT_EQ(CardFiles(), std::vector<std::string>{"Old 1.mp3"});
        fs::remove(stored / number);
    }
    WriteText(stored / "10", "1000000000001");
    EXPECT_EQ(Run("--keep-free 0 --keep-old").exit, 0) << "a count given on the command line stands";
}

// What a FAT32 card cannot take is decided before a byte is written: a
// song of 4 GiB, and (with card-safe names off) a name the card refuses, are
// listed skips; a card that takes them copies them as they are.
TEST_P(CommandLineE2eTest, WhatTheCardsFileSystemCannotTakeIsSkippedBeforeWriting) {
    AddSongs(3, 1000);
    WriteFile(Music() / "Album/a:b.mp3", 1000, 7);
    // Sparse: four gigabytes that take no room on the computer's disk.
    { std::ofstream(Music() / "Album/huge.mp3", std::ios::binary); }
    fs::resize_file(Music() / "Album/huge.mp3", std::uintmax_t{4} << 30);
    EXPECT_EQ(Run("--no-safe-names").exit, 0);
    const std::string report = ReadText(Home() / ".local/state/velbrook/last-run.txt");
    const std::vector<std::string> songs = {"song 0.mp3", "song 1.mp3", "song 2.mp3"};
    if (GetParam() == "tmpfs") {
        std::vector<std::string> expected = songs;
        expected.insert(expected.begin(), "a:b.mp3");
        EXPECT_EQ(CardFiles(), expected);
    } else {
        EXPECT_EQ(CardFiles(), songs) << "nothing of the refused name was written";
        EXPECT_NE(report.find("does not take this name"), std::string::npos) << report;
    }
    EXPECT_EQ(report.find("Skipped, too large for a FAT32 card: ") != std::string::npos, GetParam() == "fat32")
        << report;
}

// The root folder of a FAT16 card holds 512 entries whatever room the card
// has: once it can take no more, the run ends as on a full card and says
// why, with no copy written in vain.
TEST_P(CommandLineE2eTest, AFolderThatCanTakeNoMoreFilesEndsTheRunAsAFullCard) {
    if (GetParam() != "fat32") GTEST_SKIP() << "a FAT16 card is made where FAT32 ones are";
    KernelCard fat16((dir.Path() / "fat16").string(), (dir.Path() / "fat16.img").string(), 64 << 20,
                     KernelCard::Format::Fat16);
    ASSERT_TRUE(fat16.Ready()) << fat16.Reason();
    WriteText(Home() / ".config/velbrook/drives",
              "E: " + Card().string() + " removable\nF: " + (dir.Path() / "fat16").string() + " removable\n");
    AddSongs(400, 1000);
    EXPECT_EQ(ExitOf("fill --source '" + Music().string() + "' --destination 'F:\\'"), 0);
    const std::string report = ReadText(Home() / ".local/state/velbrook/last-run.txt");
    EXPECT_NE(report.find("The folder F:\\ on the card can take no more files; the run ended there.\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Skipped, the copy failed: 0\n"), std::string::npos) << report;
    std::size_t songs = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "fat16")) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".velbrook-")) << entry.path();
        songs += entry.path().extension() == ".mp3";
    }
    EXPECT_GT(songs, 100u);
    EXPECT_LT(songs, 400u);
    EXPECT_EQ(fat16.Check(), "");
}

// A card of fake capacity takes every write and keeps only its first
// megabytes: a fill that does not read its copies back leaves songs of
// zeros on it; one that does ends failed at the first such copy, with only
// whole songs on the card.
TEST_P(CommandLineE2eTest, ReadingCopiesBackCatchesACardOfFakeCapacity) {
    if (GetParam() != "tmpfs") GTEST_SKIP() << "the fake card is a FUSE file system on the computer itself";
    AddSongs(200, 20000);
    const auto fill = [&](const std::string& name, const std::string& verify) {
        FakeCapacityCard fake((dir.Path() / name).string(), (dir.Path() / (name + "-kept")).string(), 3000000,
                              kCardBytes);
        if (!fake.Ready()) return std::make_pair(-1, std::vector<std::string>{fake.Reason()});
        WriteText(Home() / ".config/velbrook/drives", "F: " + (dir.Path() / name).string() + " removable\n");
        const int exit = ExitOf("fill --source '" + Music().string() + "' --destination 'F:\\' " + verify);
        std::vector<std::string> bad;
        std::size_t songs = 0;
        for (const auto& entry : fs::directory_iterator(dir.Path() / name)) {
            ++songs;
            const std::string song = entry.path().filename().string();
            if (ReadText(entry.path()) != ReadText(Music() / "Album" / song)) bad.push_back(song);
        }
        bad.push_back(std::to_string(songs) + " songs");
        return std::make_pair(exit, bad);
    };
    const auto [unchecked, lost] = fill("unchecked", "--no-verify");
    if (unchecked == -1) GTEST_SKIP() << lost.front();
    EXPECT_EQ(unchecked, 0);
    EXPECT_GT(lost.size(), 1u) << "the card is no fake: every song came back whole";

    const auto [checked, found] = fill("checked", "--verify");
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(found, std::vector<std::string>{"128 songs"}) << "the first group is whole; nothing else was named";
    const std::string report = ReadText(Home() / ".local/state/velbrook/last-run.txt");
    EXPECT_NE(report.find("A copy read back from the card differs from its song"), std::string::npos) << report;
}

// What the program says for a command line that asks for no fill, or for
// one it cannot run: the stream it says it on, and the exit code.
TEST(CommandLineUsageTest, MistakesHelpAndVersionAnswerWithoutAWindow) {
    TempDir home;
    const struct {
        std::string arguments;
        int exit;
        std::string out;
        std::string error;
    } cases[] = {
        {"--version", 0, "velbrook 1.0.0", ""},
        {"-V", 0, "velbrook 1.0.0", ""},  // the output without its last line break
        {"fil", 2, "", "velbrook: unknown command \"fil\"\nTry 'velbrook --help'.\n"},
        {"--bogus", 2, "", "velbrook: unknown option \"--bogus\"\nTry 'velbrook --help'.\n"},
        {"fill --then sleep", 2, "",
         "velbrook: --then takes nothing, quit, suspend or poweroff, not \"sleep\"\nTry 'velbrook --help'.\n"},
        {"fill", 2, "", "velbrook: No source folder is stored; give --source or pick one in the window.\n"},
        {"fill --source '' --destination /tmp", 2, "", "velbrook: No source folder is given; give --source FOLDER.\n"},
        {"fill --source /tmp", 2, "",
         "velbrook: No destination folder is stored; give --destination or pick one in the window.\n"},
        {"shuffle", 2, "",
         "velbrook: No destination folder is stored; give --destination or pick one in the window.\n"},
        {"shuffle --destination /tmp", 2, "",
         "velbrook: Only a removal disk can be specified as the destination folder.\n"},
    };
    for (const auto& [arguments, exit, out, error] : cases) {
        SCOPED_TRACE(arguments);
        const std::string environment = "env -u DISPLAY HOME='" + home.Path().string() + "' XDG_CONFIG_HOME='" +
                                        home.Path().string() + "/.config' ";
        const std::string command = environment + VELBROOK_PROGRAM + " " + arguments;
        const std::string errors = (home.Path() / "errors").string();
        const int status = std::system((command + " > /dev/null 2> '" + errors + "'").c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, exit);
        EXPECT_EQ(ReadText(errors), error);
        EXPECT_EQ(CommandOutput(command + " 2>/dev/null"), out);
    }
    const std::string help = CommandOutput(std::string(VELBROOK_PROGRAM) + " fill --help");
    EXPECT_TRUE(help.starts_with("Usage: velbrook fill [options]")) << help;
    EXPECT_NE(help.find("--no-ascii-names"), std::string::npos);
    const std::string shuffleHelp = CommandOutput(std::string(VELBROOK_PROGRAM) + " shuffle --help");
    EXPECT_TRUE(shuffleHelp.starts_with("Usage: velbrook shuffle [options]")) << shuffleHelp;
}

TEST_P(CommandLineE2eTest, KeptFoldersMirrorTheSourceAndLeaveTheCardsOtherFolders) {
    WriteFile(Music() / "Abba/Gold/01 Intro.mp3", 200'000, 1);
    WriteFile(Music() / "Abba/Live/01 Intro.mp3", 210'000, 2);
    WriteFile(Music() / "Kino/Live/03.mp3", 220'000, 3);
    WriteFile(Card() / "Abba/Gold/old.mp3", 1000, 4);
    WriteFile(Card() / "Podcasts/episode.mp3", 1000, 5);
    EXPECT_EQ(Run("--keep-folders --per-folder 5").exit, 2) << "the two exclude each other";
    const Result result = Run("--keep-folders --delete-old --json");
    EXPECT_EQ(result.exit, 0);
    ASSERT_TRUE(card->Remount());
    std::vector<std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(Card())) {
        if (entry.is_regular_file()) tree.push_back(fs::relative(entry.path(), Card()).generic_string());
    }
    std::sort(tree.begin(), tree.end());
    const std::vector<std::string> expected = {"Abba/Gold/01 Intro.mp3", "Abba/Live/01 Intro.mp3", "Kino/Live/03.mp3",
                                               "Podcasts/episode.mp3"};
    EXPECT_EQ(tree, expected);
    EXPECT_TRUE(ReadText(Card() / "Abba/Live/01 Intro.mp3") == ReadText(Music() / "Abba/Live/01 Intro.mp3"));
}

// A folder's entries in the order the file system lists them.
std::vector<std::string> DirectoryOrder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// The copies of a run's events, as paths below the card, in the run's order.
std::vector<std::string> CopiedPlaces(const std::vector<std::string>& lines, const fs::path& card) {
    std::vector<std::string> places;
    for (const auto& copy : EventsOf(lines, "copied")) {
        places.push_back(fs::relative(copy.substr(copy.find('|') + 1), card).generic_string());
    }
    return places;
}

TEST_P(CommandLineE2eTest, WholeAlbumsLandInTrackOrderInFoldersOfTheirOwn) {
    WriteFile(Music() / "Abba/Gold/10 Waterloo.mp3", 200'000, 1);
    WriteFile(Music() / "Abba/Gold/2 SOS.mp3", 210'000, 2);
    WriteFile(Music() / "Abba/Gold/01 Intro.mp3", 220'000, 3);
    WriteFile(Music() / "Kino/Live/b.mp3", 230'000, 4);
    WriteFile(Music() / "Kino/Live/a.mp3", 240'000, 5);
    WriteFile(Card() / "Abba - Gold/old.mp3", 1000, 6);
    WriteFile(Card() / "Podcasts/episode.mp3", 1000, 7);
    const Result result = Run("--albums --delete-old --json");
    EXPECT_EQ(result.exit, 0);
    std::vector<std::string> placed = CopiedPlaces(result.lines, Card());
    const auto albumOf = [](const std::string& place) { return place.substr(0, place.find('/')); };
    // The albums in the order drawn, each with its songs in track order.
    const bool abbaFirst = !placed.empty() && albumOf(placed.front()) == "Abba - Gold";
    std::vector<std::string> abba = {"Abba - Gold/01 Intro.mp3", "Abba - Gold/2 SOS.mp3",
                                     "Abba - Gold/10 Waterloo.mp3"};
    std::vector<std::string> kino = {"Kino - Live/a.mp3", "Kino - Live/b.mp3"};
    std::vector<std::string> expected = abbaFirst ? abba : kino;
    for (const auto& place : abbaFirst ? kino : abba) expected.push_back(place);
    EXPECT_EQ(placed, expected);
    ASSERT_TRUE(card->Remount());
    EXPECT_FALSE(fs::exists(Card() / "Abba - Gold/old.mp3")) << "the album's old songs go with delete mode";
    EXPECT_TRUE(fs::exists(Card() / "Podcasts/episode.mp3")) << "a folder of no album is never touched";
    EXPECT_EQ(ReadText(Card() / "Kino - Live/a.mp3"), ReadText(Music() / "Kino/Live/a.mp3"));
}

TEST_P(CommandLineE2eTest, AnAlbumTheCardHadGoesAfterTheAlbumsItNeverHad) {
    if (GetParam() == "fat32" || GetParam() == "kernelexfat") {
        GTEST_SKIP() << "a card's memory does not depend on its file system: the tmpfs and exFAT cases cover it, "
                        "and the guest's runs are slow";
    }
    for (const char* album : {"A/One", "B/Two", "C/Three", "D/Four", "E/Five", "F/Six"}) {
        for (int song = 0; song < 2; ++song) WriteFile(Music() / album / (std::to_string(song) + ".mp3"), 50'000, song);
    }
    // The first fill takes the album One only.
    ASSERT_EQ(Run("--albums --delete-old --fresh --exclude '*Two*/*Three*/*Four*/*Five*/*Six*'").exit, 0);
    ASSERT_EQ(CardFiles().size(), 2u);
    const Result result = Run("--albums --delete-old --fresh --json");
    ASSERT_EQ(result.exit, 0);
    const std::vector<std::string> placed = CopiedPlaces(result.lines, Card());
    ASSERT_EQ(placed.size(), 12u);
    EXPECT_TRUE(placed[10].starts_with("A - One/") && placed[11].starts_with("A - One/"))
        << "the album the card had comes after the five it never had";
}

// FAT and exFAT list a folder in the order its names were written, which is
// the play order of players that play in directory order; tmpfs lists its own way.
TEST_P(CommandLineE2eTest, TheCardListsItsFoldersInTheOrderTheRunWroteThem) {
    if (GetParam() == "tmpfs") GTEST_SKIP() << "tmpfs lists a folder newest first, not in the order written";
    for (int album = 0; album < 3; ++album) {
        for (int song = 0; song < 5; ++song) {
            // Names of one to five directory entries each.
            const std::string name = std::to_string(song) + " " + std::string(song * 13, 'a') + ".mp3";
            WriteFile(Music() / ("Artist/Album " + std::to_string(album)) / name, 50'000, album * 10 + song);
        }
    }
    WriteFile(Card() / "old.mp3", 50'000, 99);
    const Result result = Run("--albums --delete-old --json --seed 7");
    ASSERT_EQ(result.exit, 0);
    ASSERT_TRUE(card->Remount());
    std::vector<std::string> folders;
    std::map<std::string, std::vector<std::string>> songsIn;
    for (const auto& place : CopiedPlaces(result.lines, Card())) {
        const auto slash = place.find('/');
        const std::string folder = place.substr(0, slash);
        if (folders.empty() || folders.back() != folder) folders.push_back(folder);
        songsIn[folder].push_back(place.substr(slash + 1));
    }
    ASSERT_EQ(songsIn.size(), 3u);
    for (const auto& [folder, songs] : songsIn) EXPECT_EQ(DirectoryOrder(Card() / folder), songs) << folder;
    EXPECT_EQ(DirectoryOrder(Card()), folders) << "the albums in the order drawn, where the deleted song was too";
}

// Every file below the card with its bytes.
std::map<std::string, std::string> ContentsOf(const fs::path& card) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(card)) {
        if (entry.is_regular_file())
            contents[fs::relative(entry.path(), card).generic_string()] = ReadText(entry.path());
    }
    return contents;
}

// The songs a shuffle put in place, as paths below the card, in its new order.
std::vector<std::string> PlacedPlaces(const std::vector<std::string>& lines, const fs::path& card) {
    std::vector<std::string> places;
    for (const auto& path : EventsOf(lines, "placed")) places.push_back(fs::relative(path, card).generic_string());
    return places;
}

std::vector<std::string> SongsOf(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(".mp3"); });
    return names;
}

// Each group of copies is put in place while the next one is written; the
// card lists the songs of every group in the order written all the same.
TEST_P(CommandLineE2eTest, SongsOfManyGroupsAreListedInTheOrderWritten) {
    if (GetParam() == "tmpfs") GTEST_SKIP() << "tmpfs lists a folder newest first, not in the order written";
    AddSongs(300, 2000);
    const Result result = Run("--json");
    ASSERT_EQ(result.exit, 0);
    const std::vector<std::string> placed = CopiedPlaces(result.lines, Card());
    ASSERT_EQ(placed.size(), 300u);
    ASSERT_TRUE(card->Remount());
    EXPECT_EQ(SongsOf(DirectoryOrder(Card())), placed);
    ExpectWholeCopies();
    ExpectCleanImage();
}

TEST_P(CommandLineE2eTest, AShuffleGivesTheSongsANewOrderOnTheCardWithTheSameBytes) {
    for (int song = 0; song < 12; ++song) {
        // Names of one to five directory entries each.
        const std::string name = std::to_string(song) + " " + std::string(song % 5 * 13, 'a') + ".mp3";
        WriteFile(Music() / "Album" / name, 20'000, song);
    }
    WriteFile(Card() / "notes.txt", 100, 50);
    WriteFile(Card() / "Podcasts/episode.mp3", 100, 51);
    const Result fill = Run("--keep-old --json --seed 7");
    ASSERT_EQ(fill.exit, 0);
    const auto before = ContentsOf(Card());
    const std::vector<std::string> written = CopiedPlaces(fill.lines, Card());

    const Result shuffled = Shuffle("--json --seed 11");
    ASSERT_EQ(shuffled.exit, 0);
    const std::vector<std::string> order = PlacedPlaces(shuffled.lines, Card());
    ASSERT_EQ(order.size(), 12u);
    EXPECT_NE(order, written) << "a new order";
    ASSERT_TRUE(card->Remount());
    EXPECT_EQ(ContentsOf(Card()), before) << "the same files with the same bytes, nothing else touched";
    EXPECT_FALSE(fs::exists(Card() / ".velbrook-shuffle"));
    if (GetParam() != "tmpfs") {
        EXPECT_EQ(SongsOf(DirectoryOrder(Card())), order) << "the card lists the new order";
    }

    const Result sorted = Shuffle("--sort --json");
    ASSERT_EQ(sorted.exit, 0);
    std::vector<std::string> byName = order;
    std::ranges::sort(byName);
    EXPECT_EQ(PlacedPlaces(sorted.lines, Card()), byName);
    ASSERT_TRUE(card->Remount());
    EXPECT_EQ(ContentsOf(Card()), before);
    if (GetParam() != "tmpfs") {
        EXPECT_EQ(SongsOf(DirectoryOrder(Card())), byName);
    }
    ExpectCleanImage();
}

TEST_P(CommandLineE2eTest, ShuffledAlbumsComeInANewOrderEachInTrackOrder) {
    for (int album = 0; album < 4; ++album) {
        for (int song = 1; song <= 4; ++song) {
            const std::string name = std::to_string(song) + " " + std::string(song * 13, 'a') + ".mp3";
            WriteFile(Music() / ("Artist/Album " + std::to_string(album)) / name, 20'000, album * 10 + song);
        }
    }
    const Result fill = Run("--albums --json --seed 7");
    ASSERT_EQ(fill.exit, 0);
    const auto before = ContentsOf(Card());
    std::vector<std::string> filledAlbums;
    for (const auto& place : CopiedPlaces(fill.lines, Card())) {
        const std::string album = place.substr(0, place.find('/'));
        if (filledAlbums.empty() || filledAlbums.back() != album) filledAlbums.push_back(album);
    }

    const Result shuffled = Shuffle("--albums --json --seed 3");
    ASSERT_EQ(shuffled.exit, 0);
    ASSERT_TRUE(card->Remount());
    EXPECT_EQ(ContentsOf(Card()), before);
    std::vector<std::string> albums;
    std::map<std::string, std::vector<std::string>> songsIn;
    for (const auto& place : PlacedPlaces(shuffled.lines, Card())) {
        const auto slash = place.find('/');
        if (albums.empty() || albums.back() != place.substr(0, slash)) albums.push_back(place.substr(0, slash));
        songsIn[albums.back()].push_back(place.substr(slash + 1));
    }
    ASSERT_EQ(albums.size(), 4u) << "each album's songs together";
    EXPECT_NE(albums, filledAlbums) << "the albums in a new order";
    for (const auto& [album, songs] : songsIn) {
        EXPECT_TRUE(std::ranges::is_sorted(songs)) << album << ": track order";
        if (GetParam() != "tmpfs") {
            EXPECT_EQ(DirectoryOrder(Card() / album), songs) << album;
        }
    }
    if (GetParam() != "tmpfs") {
        EXPECT_EQ(DirectoryOrder(Card()), albums);
    }
    ExpectCleanImage();
}

TEST_P(CommandLineE2eTest, AStoppedShuffleLosesNoSong) {
    // FAT32 moves a song in a few milliseconds (each move is written out at once): fewer songs do.
    const int songs = GetParam() == "fat32" ? 40 : 200;
    for (int song = 0; song < songs; ++song) WriteFile(Card() / ("song " + std::to_string(song) + ".mp3"), 1000, song);
    const auto before = ContentsOf(Card());
    bool interrupted = false;
    // Ctrl-C as soon as the songs are found, while they are being taken out.
    const Result result = Shuffle("--json", [&](const std::string& line, pid_t child) {
        if (interrupted || line.find("\"found\"") == std::string::npos) return;
        interrupted = true;
        ::kill(child, SIGINT);
    });
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(result.exit, 130);
    EXPECT_NE(result.lines.back().find("\"stopped\""), std::string::npos) << result.lines.back();
    ASSERT_TRUE(card->Remount());
    EXPECT_EQ(ContentsOf(Card()), before) << "every song whole and in its place";
    EXPECT_FALSE(fs::exists(Card() / ".velbrook-shuffle"));
    ExpectCleanImage();
}

// The card's driver dies while songs are out, as when a card is pulled: each
// song is whole, in its folder or in the shuffle folder, and the next shuffle
// puts every one back.
TEST_P(CommandLineE2eTest, ASongOutWhenTheCardFailedComesBackWithTheNextShuffle) {
    auto* exfat = dynamic_cast<ExfatCard*>(card.get());
    if (!exfat) GTEST_SKIP() << "only a FUSE driver can be killed while the program holds the card";
    for (int song = 0; song < 300; ++song) WriteFile(Card() / ("song " + std::to_string(song) + ".mp3"), 1000, song);
    const auto before = ContentsOf(Card());
    bool killed = false;
    const Result result = Shuffle("--json", [&](const std::string& line, pid_t) {
        // The first song placed back: the others are still out, hidden.
        if (killed || line.find("\"placed\"") == std::string::npos) return;
        killed = true;
        exfat->KillDriver();
    });
    ASSERT_TRUE(killed);
    EXPECT_EQ(result.exit, 1);
    ASSERT_TRUE(card->Remount());
    std::size_t hidden = 0;
    for (const auto& [path, bytes] : before) {
        const fs::path out = Card() / ".velbrook-shuffle" / path;
        if (fs::exists(out)) ++hidden;
        EXPECT_EQ(ReadText(fs::exists(out) ? out : Card() / path), bytes) << path;
    }
    EXPECT_GT(hidden, 0u) << "the driver died before a song was out: the fault missed its moment";
    EXPECT_EQ(Shuffle("--json").exit, 0);
    ASSERT_TRUE(card->Remount());
    EXPECT_EQ(ContentsOf(Card()), before);
    EXPECT_FALSE(fs::exists(Card() / ".velbrook-shuffle"));
}

// A card filled for the car stereo is one the check finds nothing on; each
// fault put on it by hand afterwards is found, named, and makes the exit 1.
TEST_P(CommandLineE2eTest, TheCheckFindsNothingOnACardFilledForThePlayerAndWhatIsAddedByHand) {
    for (int song = 0; song < 6; ++song) {
        WriteFile(
            Music() / "Album" / fs::u8path("Bj\xC3\xB6rk " + std::string(80, 'x') + std::to_string(song) + ".mp3"),
            2000, song);
    }
    WriteFile(Music() / "Album" / "song.flac", 2000, 9);
    const Result fill = Run("--profile car --playlist --formats mp3,wma,flac");
    const Result clean = RunCommand("check --destination 'E:\\' --profile car --json", {});
    ASSERT_FALSE(clean.lines.empty());
    if (fill.exit != 0) {
        // A card of a file system the car does not read: the fill refused it, the check names it.
        EXPECT_EQ(clean.exit, 1);
        EXPECT_NE(clean.lines[0].find("the player reads FAT32"), std::string::npos) << clean.lines[0];
        return;
    }
    EXPECT_EQ(clean.exit, 0);
    EXPECT_NE(clean.lines.back().find("\"songs\":6,"), std::string::npos) << clean.lines.back();
    EXPECT_NE(clean.lines.back().find("\"problems\":0"), std::string::npos) << clean.lines.back();

    WriteFile(Card() / "001" / "song.flac", 100, 1);
    WriteText(Card() / "001" / "tagged.mp3", std::string("ID3\x04", 4) + std::string(6, '\0') + "audio");
    // Tagged by FFmpeg: an ID3v2.3 title that is not ASCII goes in UTF-16.
    const std::string tagged = (Card() / "001" / "cafe.mp3").string();
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i sine=duration=1 -id3v2_version 3 -metadata "
                           "title=Caf\xC3\xA9 '" +
                           tagged + "'")
                              .c_str()),
              0);
    const Result faults = RunCommand("check --destination 'E:\\' --profile car --json", {});
    EXPECT_EQ(faults.exit, 1);
    ASSERT_EQ(faults.lines.size(), 4u) << "three problems and the summary";
    const std::string problems = faults.lines[0] + "\n" + faults.lines[1] + "\n" + faults.lines[2];
    EXPECT_NE(problems.find("\"name\":\"cafe.mp3\",\"problem\":\"has 1 tag text in UTF-16"), std::string::npos)
        << problems;
    EXPECT_NE(problems.find("\"name\":\"song.flac\",\"problem\":\"is FLAC, which the player does not play\""),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find("\"name\":\"tagged.mp3\",\"problem\":\"has an ID3v2.4 tag"), std::string::npos) << problems;
    EXPECT_EQ(RunCommand("check --destination 'E:\\' --profile any --quiet", {}).exit, 0);
    EXPECT_EQ(ExitOf("check --destination 'E:\\Nothing'"), 2);
    EXPECT_EQ(ExitOf("check --profile lorry"), 2);
    ExpectCleanImage();
}

// Songs converted to MP3 on the way.
class ConversionE2eTest : public CommandLineE2eTest {
protected:
    void SetUp() override {
        std::string why;
        if (!CanMakeSongs(why)) GTEST_SKIP() << why;
        CommandLineE2eTest::SetUp();
    }
    fs::path Converted() const { return Home() / ".cache/velbrook/converted"; }
    // Each kept conversion's name and inode: a second conversion makes a new file.
    std::map<std::string, ino_t> CacheFiles() const {
        std::map<std::string, ino_t> files;
        for (const auto& entry : fs::directory_iterator(Converted())) {
            struct stat status {};
            ::stat(entry.path().c_str(), &status);
            files[entry.path().filename().string()] = status.st_ino;
        }
        return files;
    }
    std::string Report() const { return ReadText(Home() / ".local/state/velbrook/last-run.txt"); }
};

TEST_P(ConversionE2eTest, AnAlbumsTrackTagsOrderItsSongsWhateverTheirNamesAndFormats) {
    MakeSong(Music() / "Band/Record/a.mp3", {.codec = "libmp3lame", .seconds = 2, .track = "3/3"});
    MakeSong(Music() / "Band/Record/b.flac", {.seconds = 2, .track = "1"});
    MakeSong(Music() / "Band/Record/c.mp3", {.codec = "libmp3lame", .seconds = 2, .track = "2/3"});
    const Result result = Run("--albums --convert --delete-old --json");
    ASSERT_EQ(result.exit, 0);
    const std::vector<std::string> expected = {"Band - Record/b.mp3", "Band - Record/c.mp3", "Band - Record/a.mp3"};
    EXPECT_EQ(CopiedPlaces(result.lines, Card()), expected);
    EXPECT_EQ(Probe(Card() / "Band - Record/b.mp3").codecs, std::vector<std::string>{"mp3"});
}

TEST_P(ConversionE2eTest, ConvertedSongsFillTheCardAndASecondFillReusesThem) {
    for (int i = 0; i < 16; ++i)
        MakeSong(Music() / ("Album/song " + std::to_string(i) + ".flac"), {.seconds = 40.0 + i});
    const Result estimate = Run("--convert --bitrate 320 --delete-old --dry-run --json");
    ASSERT_EQ(estimate.exit, 0);
    const auto estimated = [](const std::vector<std::string>& lines) {
        std::set<std::string> songs;
        for (const auto& line : lines) {
            if (line.find("\"estimated\":true") != std::string::npos)
                songs.insert(line.substr(0, line.find("\"target")));
        }
        return songs;
    };
    EXPECT_EQ(estimated(estimate.lines).size(), EventsOf(estimate.lines, "would_copy").size());
    EXPECT_FALSE(fs::exists(Converted())) << "a dry run converts nothing";

    const Result first = Run("--convert --bitrate 320 --delete-old --json");
    ASSERT_EQ(first.exit, 0);
    const std::vector<std::string> onCard = CardFiles();
    ASSERT_GT(onCard.size(), 8u);
    EXPECT_LT(onCard.size(), 16u) << "the card holds fewer than all";
    const auto kept = [&] {
        std::set<std::string> files;
        for (const auto& [name, inode] : CacheFiles()) files.insert(ReadText(Converted() / name));
        return files;
    };
    for (const auto& name : onCard) {
        EXPECT_TRUE(name.ends_with(".mp3")) << name;
        EXPECT_TRUE(kept().contains(ReadText(Card() / name))) << name << " is no whole conversion";
    }
    struct statvfs space {};
    ASSERT_EQ(::statvfs(Card().c_str(), &space), 0);
    EXPECT_LT(space.f_bavail * space.f_frsize, 40u * 40'000) << "room for one more song of 40 s at 320 kbit/s";

    const auto before = CacheFiles();
    // The songs converted are measured now, not reckoned.
    const Result sized = Run("--convert --bitrate 320 --delete-old --dry-run --json");
    EXPECT_EQ(estimated(sized.lines).size() + before.size(), 16u);
    const Result second = Run("--convert --bitrate 320 --delete-old --json --seed 5");
    ASSERT_EQ(second.exit, 0);
    for (const auto& [name, inode] : CacheFiles()) {
        if (before.contains(name)) {
            EXPECT_EQ(inode, before.at(name)) << name << " was converted again";
        }
    }
    ASSERT_TRUE(card->Remount());
    for (const auto& name : CardFiles()) EXPECT_TRUE(kept().contains(ReadText(Card() / name))) << name;
}

TEST_P(ConversionE2eTest, EachFormatIsCopiedOrConvertedAsTheOptionsSay) {
    WriteFile(Music() / "a.mp3", 50'000, 1);
    MakeSong(Music() / "b.flac", {});
    MakeSong(Music() / "c.ogg", {.codec = "libvorbis"});
    MakeSong(Music() / "d.m4a", {.codec = "aac"});
    MakeSong(Music() / "e.m4a", {.codec = "alac"});
    MakeSong(Music() / "f.wav", {.codec = "pcm_s16le"});
    struct Case {
        const char* arguments;
        std::vector<std::string> card;
    };
    const Case cases[] = {
        {"", {"a.mp3", "old.flac", "old.wav"}},
        {"--formats mp3,m4a", {"a.mp3", "d.m4a", "old.flac", "old.wav"}},
        {"--formats mp3,flac --convert", {"a.mp3", "b.flac", "c.mp3", "d.mp3", "e.mp3", "f.mp3", "old.wav"}},
        {"--formats wav,m4a --convert", {"a.mp3", "b.mp3", "c.mp3", "d.m4a", "e.mp3", "f.wav", "old.flac"}},
        {"--formats opus --convert", {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3", "old.flac", "old.wav"}},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.arguments);
        for (const auto& entry : fs::directory_iterator(Card())) fs::remove_all(entry.path());
        for (const char* old : {"old.mp3", "old.flac", "old.wav"}) WriteFile(Card() / old, 1000, 9);
        const Result result = Run(std::string(run.arguments) + " --delete-old --json");
        EXPECT_EQ(result.exit, 0);
        EXPECT_EQ(CardFiles(), run.card) << "delete mode deletes only the formats it takes";
        EXPECT_TRUE(ReadText(Card() / "a.mp3") == ReadText(Music() / "a.mp3")) << "an MP3 goes as it is";
        if (fs::exists(Card() / "d.m4a")) {
            EXPECT_TRUE(ReadText(Card() / "d.m4a") == ReadText(Music() / "d.m4a"));
        }
    }
    Run("--formats mp3,m4a --delete-old");
    EXPECT_NE(Report().find("e.m4a\n    its audio is alac, not AAC"), std::string::npos)
        << "Apple Lossless is never copied as AAC";
}

TEST_P(ConversionE2eTest, ASongThatCannotBeDecodedIsAListedSkip) {
    MakeSong(Music() / "good.flac", {});
    WriteFile(Music() / "noise.flac", 300'000, 3);
    MakeSong(Music() / "cut.flac", {.seconds = 10});
    fs::resize_file(Music() / "cut.flac", fs::file_size(Music() / "cut.flac") / 2);
    const Result result = Run("--convert --delete-old --json");
    EXPECT_EQ(result.exit, 0);
    EXPECT_EQ(CardFiles(), std::vector<std::string>{"good.mp3"});
    bool skipped = false;
    for (const auto& line : result.lines) {
        skipped |= line.starts_with("{\"event\":\"skipped\"") && line.find("noise.flac") != std::string::npos &&
                   line.find("cannot be converted") != std::string::npos;
    }
    EXPECT_TRUE(skipped);
    for (const char* name : {"noise.flac\n    it cannot be converted", "cut.flac\n    it cannot be converted"}) {
        EXPECT_NE(Report().find(name), std::string::npos) << Report();
    }
    for (const auto& [name, inode] : CacheFiles()) EXPECT_FALSE(name.ends_with(".part")) << name;
}

TEST_P(ConversionE2eTest, AFullDiskUnderTheCacheIsASkipWithItsReason) {
    fs::create_directories(Converted());
    TmpfsMount cache(Converted().string(), 600 << 10);
    VELBROOK_REQUIRE_MOUNT(cache);
    // An earlier fill's conversion, the oldest in the cache.
    WriteFile(Converted() / "0123456789abcdef.mp3", 300'000);
    fs::last_write_time(Converted() / "0123456789abcdef.mp3", fs::file_time_type::clock::now() - std::chrono::hours(5));
    MakeSong(Music() / "long.flac", {.seconds = 40});
    MakeSong(Music() / "short.flac", {.seconds = 5});
    const Result result = Run("--convert --bitrate 320 --delete-old --json");
    // The short song fits, unless the long one's conversion filled the disk at the same moment.
    for (const auto& name : CardFiles()) EXPECT_EQ(name, "short.mp3");
    // The long song never fits: a skip while the cache makes room, the run's end once it can make
    // none (when the short song's conversion took the room the cache freed first).
    if (result.exit == 0) {
        EXPECT_NE(
            Report().find("long.flac\n    it cannot be converted: the converted file cannot be written: No space"),
            std::string::npos)
            << Report();
    } else {
        EXPECT_EQ(result.exit, 1);
        EXPECT_NE(Report().find("the computer's disk is full"), std::string::npos) << Report();
    }
    EXPECT_FALSE(fs::exists(Converted() / "0123456789abcdef.mp3")) << "the cache gave up its oldest half for room";
    for (const auto& [name, inode] : CacheFiles()) EXPECT_FALSE(name.ends_with(".part")) << name;
}

// When the cache has nothing to give up, the computer's disk is full for the
// whole run: it fails with that reason and deletes nothing.
TEST_P(ConversionE2eTest, AFullDiskTheCacheCannotRelieveFailsTheRun) {
    fs::create_directories(Converted());
    TmpfsMount cache(Converted().string(), 200 << 10);
    VELBROOK_REQUIRE_MOUNT(cache);
    MakeSong(Music() / "long.flac", {.seconds = 40});
    WriteFile(Card() / "Old 1.mp3", 4000, 41);
    EXPECT_EQ(Run("--convert --bitrate 320 --keep-old").exit, 1);
    EXPECT_NE(Report().find("the computer's disk is full"), std::string::npos) << Report();
    EXPECT_EQ(CardFiles(), std::vector<std::string>{"Old 1.mp3"});
}

TEST_P(ConversionE2eTest, StoppedWhileConvertingLeavesNothingBehind) {
    for (int i = 0; i < 3; ++i) MakeSong(Music() / ("long " + std::to_string(i) + ".flac"), {.seconds = 900});
    bool interrupted = false;
    const Result result = Run("--convert --delete-old --json", [&](const std::string& line, pid_t child) {
        if (interrupted || line.find("\"scanned\"") == std::string::npos) return;
        for (int i = 0; i < 5000 && (!fs::exists(Converted()) || fs::is_empty(Converted())); ++i) ::usleep(200);
        interrupted = true;
        ::kill(child, SIGINT);
    });
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(result.exit, 130);
    EXPECT_EQ(CardFiles(), std::vector<std::string>{});
    EXPECT_EQ(CacheFiles().size(), 0u) << "no part of a conversion is kept";
}

// Copied MP3s whose tags are rewritten for the player on the way; the songs stay as they are.
class SafeTagsE2eTest : public ConversionE2eTest {
protected:
    void SetUp() override {
        std::string why;
        if (!CanReadTags(why)) GTEST_SKIP() << why;
        ConversionE2eTest::SetUp();
    }
    // The file's bytes after its ID3v2 tag, as mutagen measures the tag.
    static std::string Audio(const fs::path& path) {
        const std::string bytes = ReadText(path);
        return bytes.substr(std::stoul(ReadId3(path)["tag_bytes"]));
    }
};

TEST_P(SafeTagsE2eTest, CopiedMp3sGetTagsEveryPlayerReadsAndKeepTheirAudio) {
    const fs::path cover = dir.Path() / "cover.png";
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i 'nullsrc=s=1200x1200,geq=random(1)*255:128:128' "
                           "-frames:v 1 '" +
                           cover.string() + "'")
                              .c_str()),
              0);
    MakeSong(Music() / "wide.mp3", {.codec = "libmp3lame",
                                    .seconds = 3,
                                    .title = "Snow \xE2\x98\x83",
                                    .cover = cover.string(),
                                    .extra = "-id3v2_version 4 -metadata artist='Bj\xC3\xB6rk'"});
    MakeSong(Music() / "bare.mp3", {.codec = "libmp3lame", .seconds = 3, .extra = "-id3v2_version 0 -map_metadata -1"});
    const auto field = [](std::string text, std::size_t size) { return text.append(size - text.size(), '\0'); };
    WriteText(Music() / "v1.mp3", ReadText(Music() / "bare.mp3") + "TAG" + field("A Tone", 30) + field("Tester", 30) +
                                      field("Tones", 30) + "2024" + field("", 30) + "\xFF");
    // A tag whose size runs past the end of its file.
    WriteText(Music() / "broken.mp3",
              std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + ReadText(Music() / "bare.mp3"));
    std::map<std::string, std::string> sources;
    for (const auto& entry : fs::directory_iterator(Music())) {
        sources[entry.path().filename().string()] = ReadText(entry.path());
    }

    const Result result = Run("--safe-tags --keep-art --verify --delete-old --json");
    ASSERT_EQ(result.exit, 0);
    ASSERT_EQ(CardFiles(), (std::vector<std::string>{"bare.mp3", "broken.mp3", "v1.mp3", "wide.mp3"}));
    for (const auto& [name, bytes] : sources) {
        EXPECT_EQ(ReadText(Music() / name), bytes) << name << ": the source changed";
    }

    auto wide = ReadId3(Card() / "wide.mp3");
    EXPECT_EQ(wide["version"], "2.3");
    EXPECT_EQ(wide["TIT2"], "utf16:Snow \xE2\x98\x83");
    EXPECT_EQ(wide["TPE1"], "latin1:Bj\xC3\xB6rk") << "FFmpeg wrote it as UTF-8; it fits Latin-1";
    EXPECT_TRUE(wide["APIC"].starts_with("image/jpeg:3::")) << wide["APIC"];
    EXPECT_TRUE(wide["APIC"].ends_with(":500x500:baseline")) << wide["APIC"];
    EXPECT_EQ(Audio(Card() / "wide.mp3"), Audio(Music() / "wide.mp3"));

    auto v1 = ReadId3(Card() / "v1.mp3");
    EXPECT_EQ(v1["version"], "2.3");
    EXPECT_EQ(v1["TIT2"], "latin1:A Tone") << "the ID3v1 tag's title";
    EXPECT_EQ(Audio(Card() / "v1.mp3"), ReadText(Music() / "v1.mp3")) << "the audio and the ID3v1 tag after it";

    EXPECT_EQ(ReadText(Card() / "bare.mp3"), sources["bare.mp3"]) << "nothing to carry: the song as it is";
    EXPECT_EQ(ReadText(Card() / "broken.mp3"), sources["broken.mp3"]) << "a tag that cannot be parsed stays";
    const auto kept = EventsOf(result.lines, "tag_kept");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("broken.mp3"), std::string::npos) << kept[0];
    const std::string report = Report();
    const auto listed = report.find("Copied with the tag it had: 1\n");
    ASSERT_NE(listed, std::string::npos) << report;
    const auto line = report.find('\n', listed) + 1;
    EXPECT_NE(report.substr(line, report.find('\n', line) - line).find("broken.mp3"), std::string::npos) << report;
    EXPECT_NE(report.find("    its tag cannot be parsed\n", line), std::string::npos) << report;

    // The car's check, another reader of the same tags, finds nothing to say of them but the one left as it was.
    const Result check = RunCommand("check --destination 'E:\\' --profile car --json", {});
    std::string tagProblems;
    for (const auto& said : check.lines) {
        if (said.find("tag") != std::string::npos || said.find("art") != std::string::npos) tagProblems += said + "\n";
    }
    EXPECT_EQ(tagProblems.find("wide.mp3"), std::string::npos) << tagProblems;
    EXPECT_EQ(tagProblems.find("v1.mp3"), std::string::npos) << tagProblems;
    EXPECT_NE(tagProblems.find("broken.mp3"), std::string::npos) << tagProblems;

    ASSERT_EQ(Run("--no-safe-tags --delete-old").exit, 0);
    EXPECT_EQ(ReadText(Card() / "wide.mp3"), sources["wide.mp3"]) << "without the option, copies are the songs";
    ExpectCleanImage();
}

class LevelingE2eTest : public ConversionE2eTest {
protected:
    void SetUp() override {
        std::string why;
        if (!CanCheckFrames(why)) GTEST_SKIP() << why;
        if (std::system("command -v lame > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "lame, which makes CRC frames, is missing";
        ConversionE2eTest::SetUp();
    }
    // A tone `db` louder than FFmpeg's sine (about -21 LUFS).
    void Tone(const std::string& name, const std::string& codec, int db) {
        MakeSong(Music() / name, {.codec = codec, .seconds = 4, .extra = "-af volume=" + std::to_string(db) + "dB"});
    }
    fs::path Measured() const { return Home() / ".cache/velbrook/loudness.txt"; }
    std::size_t MeasuredSongs() const {
        std::ifstream lines(Measured());
        return static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(lines), {}, '\n'));
    }
};

// Songs from about -30 to -8 LUFS, copied MP3s and converted FLACs alike, land
// at the target as FFmpeg's own meter hears them, with no sample clipped; a
// copied MP3 keeps its frames, its CRCs check, and what cannot be leveled is
// copied as it is and said. A second fill measures nothing again.
TEST_P(LevelingE2eTest, EverySongLandsAtTheTargetLoudnessAndTheSecondFillMeasuresNothing) {
    Tone("Quiet/a.mp3", "libmp3lame", -9);
    Tone("Loud/b.mp3", "libmp3lame", 13);
    Tone("Quiet/c.flac", "flac", -9);
    Tone("Loud/d.flac", "flac", 13);
    MakeSong(Music() / "Odd/e.mp3", {.codec = "mp2", .seconds = 4, .extra = "-f mp2"});
    const fs::path wav = dir.Path() / "f.wav";
    MakeSong(wav, {.codec = "pcm_s16le", .seconds = 4, .extra = "-af volume=-6dB"});
    fs::create_directories(Music() / "Crc");
    ASSERT_EQ(std::system(
                  ("lame --quiet -p -b 160 '" + wav.string() + "' '" + (Music() / "Crc/f.mp3").string() + "'").c_str()),
              0);
    std::map<std::string, std::string> sources;
    for (const auto& entry : fs::recursive_directory_iterator(Music())) {
        if (entry.is_regular_file()) sources[entry.path().filename().string()] = ReadText(entry.path());
    }

    const Result result = Run("--convert --level-loudness track --verify --delete-old --json");
    ASSERT_EQ(result.exit, 0);
    ASSERT_EQ(CardFiles(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"}))
        << Report();
    std::map<std::string, fs::path> found;
    for (const auto& source : fs::recursive_directory_iterator(Music())) {
        if (!source.is_regular_file()) continue;
        found[source.path().filename().string()] = source.path();
        EXPECT_EQ(ReadText(source.path()), sources[source.path().filename().string()]) << "a source changed";
    }
    for (const char* name : {"a.mp3", "b.mp3", "f.mp3"}) {
        const fs::path source = found[name];
        const Heard heard = Hear(Card() / name);
        EXPECT_NEAR(heard.lufs, -18, 0.8) << name;
        EXPECT_LT(heard.maxVolumeDb, 0) << name;
        EXPECT_EQ(fs::file_size(Card() / name), fs::file_size(source)) << name;
        EXPECT_EQ(Mp3FrameBitrates(Card() / name), Mp3FrameBitrates(source)) << name;
    }
    EXPECT_EQ(FrameErrors(Card() / "f.mp3"), "");
    for (const char* name : {"c.mp3", "d.mp3"}) {
        const Heard heard = Hear(Card() / name);
        EXPECT_NEAR(heard.lufs, -18, 1.0) << name;
        EXPECT_LT(heard.maxVolumeDb, 0) << name;
        EXPECT_LE(heard.truePeakDb, -1.0) << name;
    }
    EXPECT_EQ(ReadText(Card() / "e.mp3"), sources["e.mp3"]) << "Layer II frames are not leveled";
    const std::string report = Report();
    EXPECT_NE(report.find("e.mp3\n    loudness "), std::string::npos) << report;
    EXPECT_NE(report.find("; not leveled: its frames cannot be leveled: a frame that is not Layer III"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("gain +"), std::string::npos) << report;
    EXPECT_NE(report.find("gain -"), std::string::npos) << report;
    EXPECT_EQ(EventsOf(result.lines, "leveled").size(), 6u);
    const auto odd = std::ranges::find_if(result.lines, [](const std::string& line) {
        return line.starts_with("{\"event\":\"leveled\"") && line.find("e.mp3") != line.npos;
    });
    ASSERT_NE(odd, result.lines.end());
    EXPECT_NE(odd->find("\"gain_db\":0.0,\"in_tags\":false,\"not_leveled\":\"its frames cannot be leveled"),
              std::string::npos)
        << *odd;

    EXPECT_EQ(MeasuredSongs(), 6u);
    ASSERT_EQ(Run("--convert --level-loudness track --delete-old").exit, 0);
    EXPECT_EQ(MeasuredSongs(), 6u) << "a song measured again";
    EXPECT_NEAR(Hear(Card() / "a.mp3").lufs, -18, 0.8);
}

// A leveled copy takes its player-safe tag as the song would, and its read-back compares the two.
TEST_P(LevelingE2eTest, ALeveledCopyGetsAPlayerSafeTagAndReadsBackRight) {
    MakeSong(Music() / "t.mp3", {.codec = "libmp3lame", .seconds = 4, .extra = "-id3v2_version 4 -af volume=-9dB"});
    ASSERT_EQ(Run("--safe-tags --level-loudness track --verify --delete-old").exit, 0) << Report();
    EXPECT_EQ(Id3Version(Card() / "t.mp3"), 3);
    EXPECT_NEAR(Hear(Card() / "t.mp3").lufs, -18, 0.8);
    EXPECT_EQ(Mp3FrameBitrates(Card() / "t.mp3"), Mp3FrameBitrates(Music() / "t.mp3"));
    EXPECT_EQ(Id3Version(Music() / "t.mp3"), 4) << "the source changed";
}

// Formats copied as they are carry their gain in their tags, as the players
// that apply a gain read it there; their audio stays the song's own.
TEST_P(LevelingE2eTest, CopiedSongsOfOtherFormatsCarryTheirGainInTheirTags) {
    Tone("a.flac", "flac", -9);
    Tone("b.ogg", "libvorbis", -9);
    Tone("c.opus", "libopus", 13);
    Tone("d.m4a", "aac", -9);
    ASSERT_EQ(Run("--formats mp3,m4a,ogg,opus,flac --level-loudness track --verify --delete-old").exit, 0) << Report();
    ASSERT_EQ(CardFiles(), (std::vector<std::string>{"a.flac", "b.ogg", "c.opus", "d.m4a"}));
    for (const char* name : {"a.flac", "b.ogg", "d.m4a"}) {
        auto tags = AllTags(Card() / name);
        ASSERT_TRUE(tags.contains("replaygain_track_gain")) << name << "\n" << Report();
        EXPECT_NEAR(std::stod(tags["replaygain_track_gain"]), -18 - Hear(Music() / name).lufs, 0.5) << name;
        EXPECT_GT(std::stod(tags["replaygain_track_peak"]), 0) << name;
        EXPECT_FALSE(AllTags(Music() / name).contains("replaygain_track_gain")) << name << ": the source changed";
        EXPECT_EQ(AudioMd5(Card() / name), AudioMd5(Music() / name)) << name;
    }
    auto opus = AllTags(Card() / "c.opus");
    ASSERT_TRUE(opus.contains("r128_track_gain"));
    EXPECT_NEAR(std::stod(opus["r128_track_gain"]) / 256, -18 - Hear(Music() / "c.opus").lufs, 0.5);
    EXPECT_EQ(AudioMd5(Card() / "c.opus"), AudioMd5(Music() / "c.opus"));
    EXPECT_NE(Report().find(" dB in its tags\n"), std::string::npos) << Report();
}

// A quiet song with a loud click every two seconds (the first at its very
// start) needs far more gain than its peaks allow:
// the limit holds them below -1 dBTP and the song still reaches the target.
TEST_P(LevelingE2eTest, AQuietSongWithLoudPeaksIsLimitedNotClipped) {
    fs::create_directories(Music());
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i "
                           "\"aevalsrc=0.03*sin(2*PI*440*t)+0.9*eq(mod(n\\,88200)\\,0):s=44100:d=8\" -ac 2 '" +
                           (Music() / "clicks.flac").string() + "'")
                              .c_str()),
              0);
    const Heard source = Hear(Music() / "clicks.flac");
    ASSERT_GT(source.truePeakDb + (-18 - source.lufs), 3) << "the gain alone would clip it";
    ASSERT_EQ(Run("--convert --level-loudness track --delete-old").exit, 0);
    const Heard leveled = Hear(Card() / "clicks.mp3");
    EXPECT_NEAR(leveled.lufs, -18, 1.0);
    EXPECT_LE(leveled.truePeakDb, -1.0);
}

// By album, the songs of one folder get one gain: they keep their levels to each other.
TEST_P(LevelingE2eTest, AnAlbumsSongsKeepTheirLevelsToEachOther) {
    Tone("Album/g.mp3", "libmp3lame", -9);
    Tone("Album/h.mp3", "libmp3lame", -3);
    const double apart = Hear(Music() / "Album/h.mp3").lufs - Hear(Music() / "Album/g.mp3").lufs;
    ASSERT_EQ(Run("--level-loudness album --loudness-target -16 --delete-old").exit, 0);
    const double g = Hear(Card() / "g.mp3").lufs;
    const double h = Hear(Card() / "h.mp3").lufs;
    EXPECT_NEAR(h - g, apart, 0.1);
    // Songs of the same length: the album's loudness is their mean power.
    const double album = 10 * std::log10((std::pow(10.0, g / 10) + std::pow(10.0, h / 10)) / 2);
    EXPECT_NEAR(album, -16, 0.8) << "the album as a whole at the target";
    EXPECT_NE(Report().find(", its album "), std::string::npos) << Report();
}

// A converted song's own tag says what gain is left for players that apply
// one, as an independent reader finds it: by album, the album's none and
// each song's own to the target; by track, none. Its peaks are within the limit.
TEST_P(LevelingE2eTest, AConvertedSongsTagCarriesTheGainLeftForPlayersThatApplyOne) {
    Tone("Album/p.flac", "flac", -9);
    Tone("Album/q.flac", "flac", 3);
    const auto gain = [](const std::string& field) {
        EXPECT_TRUE(field.starts_with("latin1:") && field.ends_with(" dB")) << field;
        return std::stod(field.substr(std::string("latin1:").size()));
    };
    const auto peak = [](const std::string& field) { return std::stod(field.substr(std::string("latin1:").size())); };
    ASSERT_EQ(Run("--convert --level-loudness album --delete-old").exit, 0) << Report();
    for (const char* name : {"p.mp3", "q.mp3"}) {
        auto tag = ReadId3(Card() / name);
        EXPECT_EQ(tag["version"], "2.3") << name;
        ASSERT_TRUE(tag.contains("TXXX:REPLAYGAIN_TRACK_GAIN")) << name;
        EXPECT_NEAR(gain(tag["TXXX:REPLAYGAIN_TRACK_GAIN"]), -18 - Hear(Card() / name).lufs, 1.0) << name;
        EXPECT_EQ(tag["TXXX:REPLAYGAIN_ALBUM_GAIN"], "latin1:+0.00 dB") << name;
        for (const char* field : {"TXXX:REPLAYGAIN_TRACK_PEAK", "TXXX:REPLAYGAIN_ALBUM_PEAK"}) {
            EXPECT_GT(peak(tag[field]), 0) << name << " " << field;
            EXPECT_LE(peak(tag[field]), 0.8913) << name << " " << field;
        }
    }
    EXPECT_GT(gain(ReadId3(Card() / "p.mp3")["TXXX:REPLAYGAIN_TRACK_GAIN"]), 5) << "the quiet song of the album";

    ASSERT_EQ(Run("--convert --level-loudness track --delete-old").exit, 0) << Report();
    auto tag = ReadId3(Card() / "p.mp3");
    EXPECT_NEAR(gain(tag["TXXX:REPLAYGAIN_TRACK_GAIN"]), 0, 0.05) << "its level is in its audio";
    EXPECT_FALSE(tag.contains("TXXX:REPLAYGAIN_ALBUM_GAIN"));
    ASSERT_EQ(Run("--convert --level-loudness off --delete-old").exit, 0) << Report();
    EXPECT_FALSE(ReadId3(Card() / "p.mp3").contains("TXXX:REPLAYGAIN_TRACK_GAIN")) << "nothing was measured";
}

// ReplayGain tags that say by which reference they were made level their
// song without it being read; tags that do not say are not trusted, and the
// song is measured.
TEST_P(LevelingE2eTest, ReplayGainTagsThatStateTheirReferenceAreTakenForTheSongsLoudness) {
    const std::string gain = " -metadata REPLAYGAIN_TRACK_GAIN='-6.00 dB' -metadata REPLAYGAIN_TRACK_PEAK=0.25";
    MakeSong(Music() / "stated.flac",
             {.codec = "flac", .seconds = 4, .extra = gain + " -metadata REPLAYGAIN_REFERENCE_LOUDNESS='-18.00 LUFS'"});
    MakeSong(Music() / "unstated.flac", {.codec = "flac", .seconds = 4, .extra = gain});
    ASSERT_EQ(Run("--formats mp3,flac --level-loudness track --delete-old").exit, 0) << Report();
    EXPECT_NEAR(std::stod(AllTags(Card() / "stated.flac")["replaygain_track_gain"]), -6, 0.01)
        << "its tags say -12 LUFS, 6 dB over the target";
    EXPECT_NEAR(std::stod(AllTags(Card() / "unstated.flac")["replaygain_track_gain"]),
                -18 - Hear(Music() / "unstated.flac").lufs, 0.5)
        << "measured";
    EXPECT_NE(Report().find("loudness -12.0 LUFS"), std::string::npos) << Report();
}

std::string KindName(const testing::TestParamInfo<std::string>& card) { return card.param; }

// A pinned playlist's songs go first, in its order, onto the card and into
// its own playlist there; FAT and exFAT list them first too. An entry that is
// no song of the source is named in the report.
TEST_P(CommandLineE2eTest, APinnedPlaylistsSongsGoFirstInItsOrder) {
    AddSongs(12, 60'000);
    const fs::path playlist = dir.Path() / "lists/Road trip.m3u";
    WriteText(playlist, "#EXTM3U\n" + (Music() / "Album/song 7.mp3").string() + "\n../music/Album/song 2.mp3\n" +
                            TextOf((Music() / "Album/song 10.mp3").string()) + "\ngone.mp3\n");
    WriteFile(Card() / "old.mp3", 50'000, 99);
    const Result result = Run("--pin '" + playlist.string() + "' --delete-old --json --seed 5");
    ASSERT_EQ(result.exit, 0);
    const std::vector<std::string> pinned = {"song 7.mp3", "song 2.mp3", "song 10.mp3"};
    const auto copied = CopiedPlaces(result.lines, Card());
    ASSERT_GE(copied.size(), 3u);
    EXPECT_EQ(std::vector(copied.begin(), copied.begin() + 3), pinned);
    EXPECT_EQ(ReadText(Card() / "Road trip.m3u8"), "#EXTM3U\n#VELBROOK-PINNED\nsong 7.mp3\nsong 2.mp3\nsong 10.mp3\n");
    const std::string report = ReadText(Home() / ".local/state/velbrook/last-run.txt");
    EXPECT_NE(report.find("Pinned, but no song of the source: 1\n  " + (dir.Path() / "lists/gone.mp3").string()),
              std::string::npos)
        << report;
    if (GetParam() != "tmpfs") {
        ASSERT_TRUE(card->Remount());
        // The playlist may take the entries the staging folder left, between songs: a player passes it over.
        const auto order = SongsOf(DirectoryOrder(Card()));
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(std::vector(order.begin(), order.begin() + 3), pinned) << "the card lists them first";
    }
    // Kept on the card, the pinned songs are not copied again; their playlist is written anew.
    WriteText(playlist, "../music/Album/song 2.mp3\n");
    const Result again = Run("--pin '" + playlist.string() + "' --keep-old --json");
    ASSERT_EQ(again.exit, 0);
    EXPECT_TRUE(EventsOf(again.lines, "copied").empty());
    EXPECT_EQ(ReadText(Card() / "Road trip.m3u8"), "#EXTM3U\n#VELBROOK-PINNED\nsong 2.mp3\n");
}

// A link on the card under a pinned playlist's name is never written through:
// the file it leads to keeps its bytes, and the playlist is not written.
TEST_P(CommandLineE2eTest, APinnedPlaylistsNameTakenByALinkIsNotWrittenThrough) {
    AddSongs(3, 10'000);
    const fs::path outside = dir.Path() / "outside.txt";
    WriteText(outside, "the user's own");
    std::error_code error;
    fs::create_symlink(outside, Card() / "Mix.m3u8", error);
    if (error) GTEST_SKIP() << "this card holds no links";
    const fs::path playlist = dir.Path() / "Mix.m3u";
    WriteText(playlist, (Music() / "Album/song 1.mp3").string() + "\n");
    EXPECT_EQ(Run("--pin '" + playlist.string() + "' --keep-old --json").exit, 0);
    EXPECT_EQ(ReadText(outside), "the user's own");
    EXPECT_TRUE(fs::is_symlink(Card() / "Mix.m3u8"));
    EXPECT_TRUE(fs::exists(Card() / "song 1.mp3"));
}

// A refresh deletes only a share of the songs earlier fills put on the card,
// the oldest fill's first and never one put there by hand, and fills the room
// freed: a quarter of the card's songs, so about a quarter of its bytes.
TEST_P(CommandLineE2eTest, ARefreshReplacesAShareOfTheOldestFillsSongsOnly) {
    AddSongs(300, 200'000);
    WriteFile(Card() / "mine.mp3", 200'000, 999);
    const auto names = [](const std::vector<std::string>& paths) {
        std::set<std::string> found;
        for (const auto& path : paths) found.insert(fs::path(path.substr(path.find('|') + 1)).filename().string());
        return found;
    };
    const Result first = Run("--keep-old --json --seed 1");
    ASSERT_EQ(first.exit, 0);
    const std::set<std::string> firstFill = names(EventsOf(first.lines, "copied"));
    ASSERT_GT(firstFill.size(), 40u);
    for (int round = 2; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const Result refresh = Run("--refresh 25 --json --seed " + std::to_string(round));
        ASSERT_EQ(refresh.exit, 0);
        const std::set<std::string> deleted = names(EventsOf(refresh.lines, "deleted"));
        EXPECT_EQ(deleted.size(), (firstFill.size() * 25 + 99) / 100);
        for (const auto& name : deleted) EXPECT_TRUE(firstFill.contains(name)) << name << " is not of the oldest fill";
        EXPECT_TRUE(fs::exists(Card() / "mine.mp3")) << "a song put there by hand stays";
        std::uintmax_t written = 0;
        for (const auto& name : names(EventsOf(refresh.lines, "copied"))) written += fs::file_size(Card() / name);
        struct statvfs room {};
        ASSERT_EQ(::statvfs(Card().c_str(), &room), 0);
        const double share = static_cast<double>(written) / (static_cast<double>(room.f_blocks) * room.f_frsize);
        EXPECT_GT(share, 0.15) << "the room freed is filled";
        EXPECT_LE(share, 0.27);
    }
}

// Songs tagged by FFmpeg, drawn by a rule on their tags: the library's tags
// are read once and kept, and a rule that does not read is a usage error.
class PicksE2eTest : public ConversionE2eTest {
protected:
    fs::path Catalog() const { return Home() / ".local/state/velbrook/tags.txt"; }
    std::string ErrorsOf(const std::string& arguments) const {
        const std::string home = Home().string();
        return CommandOutput("env -u DISPLAY HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                             "/.config' XDG_STATE_HOME='" + home + "/.local/state' " + VELBROOK_PROGRAM +
                             " fill --source '" + Music().string() + "' --destination 'E:\\' " + arguments +
                             " 2>&1 >/dev/null");
    }
};

TEST_P(PicksE2eTest, OnlyTheSongsWhoseTagsMeetTheRuleAreCopied) {
    const std::pair<const char*, const char*> songs[] = {
        {"a.flac", "-metadata genre=Rock -metadata date=1994 -metadata artist=Abba"},
        {"b.flac", "-metadata genre=Rock -metadata date=1975 -metadata artist=Abba"},
        {"c.flac", "-metadata genre=Pop -metadata date=1994 -metadata artist=Abba"},
        {"d.flac", "-metadata genre=Rock -metadata date=1996 -metadata 'artist=Queen Live'"},
        {"e.flac", "-metadata genre=Rock -metadata date=1997 -metadata RATING=20"},
    };
    for (const auto& [name, tags] : songs) MakeSong(Music() / name, {.seconds = 1, .extra = tags});
    const std::string rule = "--only 'genre:rock year:1990..1999 -artist:live rating:>=2 OR rating:1' ";
    const Result first = Run(rule + "--formats flac --delete-old --json");
    ASSERT_EQ(first.exit, 0);
    EXPECT_EQ(CardFiles(), (std::vector<std::string>{"e.flac"})) << "the OR group only: a.flac has no rating";
    const Result second = Run("--only 'genre:rock year:1990..1999 -artist:live' --formats flac --delete-old --json");
    ASSERT_EQ(second.exit, 0);
    EXPECT_EQ(CardFiles(), (std::vector<std::string>{"a.flac", "e.flac"}));
    EXPECT_NE(Report().find("Left out, their tags do not meet the rule: 3\n"), std::string::npos) << Report();
    ASSERT_TRUE(fs::exists(Catalog()));
    const auto written = fs::last_write_time(Catalog());
    EXPECT_EQ(Run("--only genre:pop --formats flac --keep-old").exit, 0);
    EXPECT_EQ(fs::last_write_time(Catalog()), written) << "no song changed: no tag read, the catalog not written";
    EXPECT_TRUE(fs::exists(Card() / "c.flac"));
}

TEST_P(PicksE2eTest, ARuleThatDoesNotReadIsAUsageErrorThatSaysWhere) {
    MakeSong(Music() / "a.flac", {.seconds = 1});
    WriteText(Card() / "old.mp3", "old");
    EXPECT_EQ(ExitOf("fill --source '" + Music().string() + "' --destination 'E:\\' --delete-old --only 'year:19x0'"),
              2);
    EXPECT_NE(ErrorsOf("--delete-old --only 'genre:rock colour:red'")
                  .find("--only: The rule does not read at character 12: there is no field \"colour\""),
              std::string::npos);
    EXPECT_EQ(CardFiles(), std::vector<std::string>{"old.mp3"}) << "nothing deleted";
}

INSTANTIATE_TEST_SUITE_P(Cards, CommandLineE2eTest, testing::Values("tmpfs", "exfat", "fat32", "kernelexfat"),
                         KindName);
// Conversion happens on the computer; the card sees the same copies as of any song, which the tables above
// cover on every kind of card.
INSTANTIATE_TEST_SUITE_P(Cards, ConversionE2eTest, testing::Values("tmpfs"), KindName);
// Leveled copies go to the card by the route of conversions.
INSTANTIATE_TEST_SUITE_P(Cards, LevelingE2eTest, testing::Values("tmpfs"), KindName);
// The rule chooses songs on the computer; what reaches the card takes the route of every copy.
INSTANTIATE_TEST_SUITE_P(Cards, PicksE2eTest, testing::Values("tmpfs"), KindName);
// The rewritten copies take the route of every copy, offsets apart: the kernel's copy on tmpfs, splice through
// FUSE, and the kernel's own FAT32 and exFAT drivers in the card lab, whose images fsck then reads.
INSTANTIATE_TEST_SUITE_P(Cards, SafeTagsE2eTest, testing::Values("tmpfs", "exfat", "fat32", "kernelexfat"), KindName);

}  // namespace
}  // namespace velbrook::test
