#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

// Whole runs of the program onto a real MTP device: the lab's guest
// (tests/mtp-lab) serves its storages over the kernel's USB stack, and the
// test reads what the phone holds straight from the folders it exports.
namespace velbrook::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kGadget = "/sys/kernel/config/usb_gadget/mtp/UDC";

std::vector<std::string> Storages() {
    std::vector<std::string> folders;
    const char* listed = std::getenv("MTP_STORAGES");
    std::string text = listed ? listed : "";
    for (std::size_t start = 0; start < text.size();) {
        auto space = text.find(' ', start);
        if (space == std::string::npos) space = text.size();
        if (space > start) folders.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    return folders;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Unplugs the phone's cable, as far as the computer can tell, and plugs it in again.
void Unplug() { std::ofstream(kGadget) << "\n"; }
void PlugIn() {
    std::string controller;
    for (const auto& entry : fs::directory_iterator("/sys/class/udc")) controller = entry.path().filename().string();
    std::ofstream(kGadget) << controller << "\n";
    for (int i = 0; i < 200; ++i) {
        if (!ReadAll("/sys/bus/usb/devices/1-1/bConfigurationValue").empty()) break;
        std::this_thread::sleep_for(50ms);
    }
}

class PhoneFillTest : public testing::Test {
protected:
    void SetUp() override {
        storages = Storages();
        if (storages.size() < 2) GTEST_SKIP() << "runs only in the MTP lab's guest (scripts/mtp-lab.sh)";
        phone = fs::path(storages[0]) / "Music";
        for (const auto& storage : storages) {
            for (const auto& entry : fs::directory_iterator(storage)) fs::remove_all(entry.path());
        }
        fs::create_directories(phone);
    }

    fs::path Music() const { return dir.Path() / "music"; }
    fs::path Home() const { return dir.Path() / "home"; }

    void AddSongs(int count, std::size_t bytes, const std::string& folder = "Album") {
        for (int i = 0; i < count; ++i) {
            WriteFile(Music() / folder / ("song " + std::to_string(i) + ".mp3"), bytes, static_cast<unsigned>(i + 1));
        }
    }

    struct Result : ProgramRun {
        std::string errors;  // standard error
    };

    Result Fill(const std::string& destination, const std::string& arguments = {},
                const std::function<void(pid_t)>& meanwhile = {}) {
        return Run("fill --source '" + Music().string() + "' --destination '" + destination + "' " + arguments,
                   meanwhile);
    }

    // The program with a home of its own; `meanwhile` runs beside it, given its process.
    Result Run(const std::string& commandLine, const std::function<void(pid_t)>& meanwhile = {}) {
        const fs::path errors = dir.Path() / "errors.txt";
        std::thread beside;
        Result result;
        static_cast<ProgramRun&>(result) =
            RunInHome(std::string(VELBROOK_PROGRAM) + " " + commandLine + " 2>'" + errors.string() + "'", Home(), {},
                      [&](pid_t child) {
                          if (meanwhile) beside = std::thread([&meanwhile, child] { meanwhile(child); });
                      });
        if (beside.joinable()) beside.join();
        result.errors = ReadAll(errors);
        return result;
    }

    // The songs on the phone, by name, in the order the phone received them.
    std::vector<fs::path> OnPhone(const fs::path& folder) const {
        std::vector<std::pair<std::int64_t, fs::path>> songs;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".mp3") continue;
            struct stat info {};
            ::stat(entry.path().c_str(), &info);
            songs.emplace_back(info.st_mtim.tv_sec * 1'000'000'000ll + info.st_mtim.tv_nsec, entry.path());
        }
        std::sort(songs.begin(), songs.end());
        std::vector<fs::path> paths;
        for (auto& [when, path] : songs) paths.push_back(path);
        return paths;
    }

    // Every song on the phone is one of the source's, whole.
    void ExpectWholeSongs(const fs::path& folder) const {
        for (const auto& song : OnPhone(folder)) {
            const fs::path source = Music() / "Album" / song.filename();
            ASSERT_TRUE(fs::exists(source)) << "not a song of the source: " << song;
            EXPECT_EQ(ReadAll(song), ReadAll(source)) << "a partial or wrong song on the phone: " << song;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".velbrook-")) << entry.path();
        }
    }

    // What the phone's record of sends under way holds.
    std::string SendRecord() const {
        std::string text;
        const fs::path folder = Home() / ".local/state/velbrook/phones";
        if (!fs::exists(folder)) return text;
        for (const auto& entry : fs::directory_iterator(folder)) text += ReadAll(entry.path());
        return text;
    }

    // Plugs the phone in again and waits until it answers as a drive.
    void PlugInAgain() {
        PlugIn();
        for (int i = 0; i < 40; ++i) {
            const Result listed = Run("drives");
            for (const auto& line : listed.lines) {
                if (line.starts_with("Z:")) return;
            }
            std::this_thread::sleep_for(500ms);
        }
        ADD_FAILURE() << "the phone did not answer again";
    }

    // Waits until the phone holds more than `bytes` of a song it is still receiving, or the run ended.
    static void AwaitSending(pid_t run, const fs::path& folder, std::uintmax_t bytes = 0,
                             std::uintmax_t whole = UINTMAX_MAX) {
        for (int i = 0; i < 30000 && ::kill(run, 0) == 0; ++i) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                std::error_code error;
                const auto size = entry.file_size(error);
                if (!error && entry.path().extension() == ".mp3" && size > bytes && size < whole) return;
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    TempDir dir;
    std::vector<std::string> storages;
    fs::path phone;
};

TEST_F(PhoneFillTest, ThePhonesStoragesAreDrivesOfTheirOwn) {
    const Result listed = Run("drives");
    ASSERT_EQ(listed.exit, 0) << listed.errors;
    std::string text;
    for (const auto& line : listed.lines) text += line + "\n";
    EXPECT_NE(text.find("Z:"), std::string::npos) << text;
    EXPECT_NE(text.find("phone"), std::string::npos) << text;
    EXPECT_NE(text.find("MTP test device \u2014 Internal storage (MTP)"), std::string::npos) << text;
    EXPECT_NE(text.find("Y:"), std::string::npos) << text;
}

TEST_F(PhoneFillTest, AFillSendsWholeSongsInTheOrderOfThePlaylist) {
    AddSongs(6, 300'000);
    const Result run = Fill("Z:\\Music", "--playlist --verify");
    ASSERT_EQ(run.exit, 0) << run.errors;
    const auto songs = OnPhone(phone);
    ASSERT_EQ(songs.size(), 6u);
    ExpectWholeSongs(phone);
    // The order the phone received them is the playlist's, as a player in sent order plays them.
    std::ifstream playlist(phone / "Velbrook.m3u8");
    std::vector<std::string> listed;
    for (std::string line; std::getline(playlist, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') listed.push_back(line);
    }
    ASSERT_EQ(listed.size(), songs.size());
    for (std::size_t i = 0; i < songs.size(); ++i) EXPECT_EQ(listed[i], songs[i].filename().string());
}

TEST_F(PhoneFillTest, ADeletingFillDeletesOnlyTheSongsOfItsFolder) {
    AddSongs(3, 200'000);
    const fs::path storage = storages[0];
    WriteFile(phone / "old 1.mp3", 100'000, 91);
    WriteText(phone / "notes.txt", "mine");
    WriteFile(phone / "Live/x.mp3", 100'000, 92);
    WriteFile(storage / "Podcasts/talk.mp3", 100'000, 93);
    const Result run = Fill("Z:\\Music", "--delete-old");
    ASSERT_EQ(run.exit, 0) << run.errors;
    EXPECT_FALSE(fs::exists(phone / "old 1.mp3"));
    EXPECT_EQ(ReadAll(phone / "notes.txt"), "mine");
    EXPECT_TRUE(fs::exists(phone / "Live/x.mp3"));
    EXPECT_TRUE(fs::exists(storage / "Podcasts/talk.mp3"));
    for (int i = 0; i < 3; ++i) {
        const std::string name = "song " + std::to_string(i) + ".mp3";
        EXPECT_EQ(ReadAll(phone / name), ReadAll(Music() / "Album" / name)) << name;
    }
}

TEST_F(PhoneFillTest, AFullStorageTakesOnlyWholeSongs) {
    AddSongs(8, 1'000'000);
    const Result run = Fill("Y:\\");
    ASSERT_EQ(run.exit, 0) << run.errors;
    const auto songs = OnPhone(storages[1]);
    EXPECT_GE(songs.size(), 2u);
    EXPECT_LT(songs.size(), 8u);
    ExpectWholeSongs(storages[1]);
}

TEST_F(PhoneFillTest, ANameTakenMeanwhileIsNeverReplaced) {
    AddSongs(4, 1'500'000);
    const Result run = Fill("Z:\\Music", "--keep-old", [&](pid_t child) {
        AwaitSending(child, phone);
        for (int i = 0; i < 4; ++i) {
            const fs::path name = phone / ("song " + std::to_string(i) + ".mp3");
            if (!fs::exists(name)) std::ofstream(name) << "mine";
        }
    });
    ASSERT_EQ(run.exit, 0) << run.errors;
    int mine = 0;
    for (const auto& song : OnPhone(phone)) {
        const std::string bytes = ReadAll(song);
        if (bytes == "mine") {
            ++mine;
        } else {
            EXPECT_EQ(bytes, ReadAll(Music() / "Album" / song.filename())) << song;
        }
    }
    EXPECT_EQ(mine, 3) << "each name but the first one sent was the user's, and stays theirs";
}

TEST_F(PhoneFillTest, APhoneThatAnswersSlowlyIsWaitedFor) {
    AddSongs(3, 2'000'000);
    const Result run = Fill("Z:\\Music", "--keep-old", [&](pid_t child) {
        AwaitSending(child, phone, 200'000, 2'000'000);
        // The responder stands still mid-song for three seconds, as a busy phone does.
        std::system("pkill -STOP -x umtprd; sleep 3; pkill -CONT -x umtprd");
    });
    ASSERT_EQ(run.exit, 0) << run.errors;
    EXPECT_EQ(OnPhone(phone).size(), 3u);
    ExpectWholeSongs(phone);
}

TEST_F(PhoneFillTest, AReadOnlyStorageIsRefused) {
    AddSongs(1, 1000);
    const Result run = Fill("X:\\");
    EXPECT_EQ(run.exit, 2);
    EXPECT_NE(run.errors.find("read-only"), std::string::npos) << run.errors;
}

TEST_F(PhoneFillTest, AShuffleIsRefusedWithItsReason) {
    AddSongs(2, 1000);
    ASSERT_EQ(Fill("Z:\\Music").exit, 0);
    const Result run = Run("shuffle --destination 'Z:\\Music'");
    EXPECT_EQ(run.exit, 2);
    EXPECT_NE(run.errors.find("MTP has no rename"), std::string::npos) << run.errors;
    EXPECT_EQ(OnPhone(phone).size(), 2u);
}

// The source fails, not the phone: nothing on the phone is deleted before the run
// knows it can copy, and nothing partial stays.
struct SourceFault {
    const char* name;
    bool missing;  // else the source disk is taken out while the songs are sent
};

class PhoneSourceFaultTest : public PhoneFillTest, public testing::WithParamInterface<SourceFault> {};

TEST_P(PhoneSourceFaultTest, ASourceThatFailsLeavesThePhonesSongsWhole) {
    WriteFile(phone / "old.mp3", 100'000, 77);
    const std::string old = ReadAll(phone / "old.mp3");
    if (GetParam().missing) {
        const Result run =
            Run("fill --source '" + (dir.Path() / "gone").string() + "' --destination 'Z:\\Music' --delete-old");
        EXPECT_EQ(run.exit, 2) << run.errors;
        EXPECT_EQ(ReadAll(phone / "old.mp3"), old) << "nothing is deleted for a run that cannot copy";
        return;
    }
    // The source is a disk of its own, taken out while the first group of songs is sent.
    fs::create_directories(Music());
    ASSERT_EQ(std::system(("mount -t tmpfs -o size=64m tmpfs '" + Music().string() + "'").c_str()), 0);
    AddSongs(140, 150'000);
    const Result run = Fill("Z:\\Music", "--keep-old", [&](pid_t child) {
        // A few of the first group on the phone: the run still has songs to read.
        for (int i = 0; i < 30000 && ::kill(child, 0) == 0 && OnPhone(phone).size() < 4; ++i) {
            std::this_thread::sleep_for(1ms);
        }
        std::system(("umount -l '" + Music().string() + "'").c_str());
    });
    EXPECT_EQ(run.exit, 1) << run.errors;
    EXPECT_NE(run.errors.find("The source folder cannot be read."), std::string::npos) << run.errors;
    EXPECT_EQ(ReadAll(phone / "old.mp3"), old);
    // The songs sent are whole: compared with the first songs' bytes as they were written.
    for (const auto& song : OnPhone(phone)) {
        if (song.filename() == "old.mp3") continue;
        const std::string name = song.filename().string();
        const unsigned seed = static_cast<unsigned>(std::stoi(name.substr(5))) + 1;
        WriteFile(dir.Path() / "again.mp3", 150'000, seed);
        EXPECT_EQ(ReadAll(song), ReadAll(dir.Path() / "again.mp3")) << song;
    }
    EXPECT_TRUE(SendRecord().empty());
}

INSTANTIATE_TEST_SUITE_P(Sources, PhoneSourceFaultTest,
                         testing::Values(SourceFault{"SourceMissing", true}, SourceFault{"SourceDiskTakenOut", false}),
                         [](const auto& fault) { return std::string(fault.param.name); });

struct Cut {
    const char* name;
    bool unplug;  // else the program is killed
};

class PhoneCutTest : public PhoneFillTest, public testing::WithParamInterface<Cut> {};

TEST_P(PhoneCutTest, ASendCutShortLeavesNoPartialSongOnceTheNextRunStarts) {
    AddSongs(3, 3'000'000);
    const Result cut = Fill("Z:\\Music", "--keep-old", [&](pid_t child) {
        AwaitSending(child, phone, 500'000, 3'000'000);
        if (GetParam().unplug) {
            Unplug();
        } else {
            ::kill(child, SIGKILL);
        }
    });
    if (GetParam().unplug) {
        EXPECT_EQ(cut.exit, 1) << cut.errors;
        EXPECT_NE(cut.errors.find("no longer the phone"), std::string::npos) << cut.errors;
    } else {
        EXPECT_EQ(cut.exit, 128 + SIGKILL);
        // The responder is left waiting for the rest of the song: the phone is plugged in again.
        Unplug();
    }
    // The run knows which send it did not see through, whatever the responder kept of it.
    EXPECT_NE(SendRecord().find("song "), std::string::npos) << "no send under way was recorded";
    if (!GetParam().unplug) {
        bool partial = false;
        for (const auto& song : OnPhone(phone))
            partial |= ReadAll(song) != ReadAll(Music() / "Album" / song.filename());
        EXPECT_TRUE(partial) << "the kill left no partial song, so the next run proves nothing";
    }
    PlugInAgain();
    // A run that only looks changes nothing, what the cut left included.
    const std::string recorded = SendRecord();
    const auto before = OnPhone(phone);
    EXPECT_EQ(Fill("Z:\\Music", "--keep-old --dry-run").exit, 0);
    EXPECT_EQ(SendRecord(), recorded);
    EXPECT_EQ(OnPhone(phone), before);
    const Result next = Fill("Z:\\Music", "--keep-old");
    EXPECT_EQ(next.exit, 0) << next.errors;
    ExpectWholeSongs(phone);
    EXPECT_EQ(OnPhone(phone).size(), 3u);
    EXPECT_EQ(SendRecord(), "");
}

INSTANTIATE_TEST_SUITE_P(Cuts, PhoneCutTest, testing::Values(Cut{"CableUnplugged", true}, Cut{"ProgramKilled", false}),
                         [](const auto& cut) { return std::string(cut.param.name); });

}  // namespace
}  // namespace velbrook::test
