/*
 * Mounts a card, fills a source library, presses the real window's buttons and compares the card
 * with the library afterwards. SetUp builds each part after those it needs: the card before the
 * destination folder, the drive file before the drive table, the table before the API and the
 * factory. LoadWindow writes the stored settings before the window loads, and its yield hook fires
 * the fault that AfterCopies has set. A case calls RunProgram, or LoadWindow and then PressCopy.
 * TearDown closes the window before it checks a kernel card's image.
 */
#include "e2e/E2eFixture.h"

#include <sys/statvfs.h>

#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "common/PathText.h"
#include "copy_engine/CardName.h"
#include "support/TestHost.h"

namespace velbrook::test {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kCardBytes = 24 << 20;

bool IsMusicName(const std::string& name) {
    // FoldCase gives capitals, so the endings must be written in capitals too.
    const std::string folded = FoldCase(name);
    return folded.ends_with(".MP3") || folded.ends_with(".WMA");
}

}  // namespace

std::string CardKindName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    // A gtest name may not hold a slash, so a parameter such as exfat/full becomes exfat_full.
    std::ranges::replace(name, '/', '_');
    return name;
}

// Without a slash, find returns npos and substr takes the whole text: tmpfs stays tmpfs, while
// exfat/full gives exfat.
std::string E2eFixture::CardKind() const { return GetParam().substr(0, GetParam().find('/')); }

void E2eFixture::SetUp() {
    card = MakeCard(CardKind(), CardRoot().string(), dir / "card.img", kCardBytes);
    // The skip leaves SetUp here, with the drive table, the API and the factory still null.
    // TearDown runs even then, which is why it asks Ready() again.
    if (!card->Ready()) GTEST_SKIP() << card->Kind() << " card not available: " << card->Reason();
    fs::create_directories(Destination());
    library = Library::Build(Music(), 300, 1);
    const std::string config = dir / "config";
    // Pins the mounted folder as the removable drive E:, which the default destination E:\Music
    // relies on.
    WriteText(config + "/velbrook/drives", "E: " + CardRoot().string() + " removable\n");
    drives = std::make_unique<LiveDriveTable>(DriveSources{.driveFile = config + "/velbrook/drives"});
    api = std::make_unique<LinuxWindowsApi>(*drives);
    factory = std::make_unique<LinuxObjectFactory>(*drives, *api, Dirs());
}

void E2eFixture::TearDown() {
    auto* kernelCard = dynamic_cast<KernelCard*>(card.get());
    if (!kernelCard || !kernelCard->Ready()) return;
    // The window goes first, so that the program no longer uses the card while its image is
    // examined.
    window.reset();
    EXPECT_EQ(kernelCard->Check(), "") << "the card's image is damaged, or holds other bytes than the mount showed";
}

XdgDirs E2eFixture::Dirs() const {
    return XdgDirs{dir / "home", dir / "config", dir / "home/.local", dir / "home/.local/state", {dir / "share"}};
}

void E2eFixture::Store(int number, const std::string& text) {
    WriteText(dir.Path() / "config/velbrook/registry/HKCU/Software/Velbrook" / std::to_string(number), text);
}

std::string E2eFixture::Stored(int number) const {
    return ReadText(dir.Path() / "config/velbrook/registry/HKCU/Software/Velbrook" / std::to_string(number));
}

void E2eFixture::RunProgram(const std::string& exclusions, int beforeCopying, int finishing) {
    Settings settings;
    settings.finishing = finishing;
    settings.exclusions = exclusions;
    settings.beforeCopying = beforeCopying;
    LoadWindow(settings);
    PressCopy();
}

void E2eFixture::LoadWindow(const Settings& settings) {
    Store(0, settings.source.empty() ? TextOf(Music().string()) : settings.source);
    Store(1, settings.destination);
    // Written with a leading zero, so that the orderly end's rewrite shows.
    Store(2, "0" + std::to_string(settings.finishing));
    Store(3, settings.exclusions);
    Store(4, "0" + std::to_string(settings.beforeCopying));
    if (settings.options) {
        const RunOptions& o = *settings.options;
        const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
        for (const auto& [number, text] :
             std::vector<std::pair<int, std::string>>{{5, flag(o.freshSongs)},
                                                      {6, flag(o.safeNames)},
                                                      {7, flag(o.asciiNames)},
                                                      {8, std::to_string(o.songsPerFolder)},
                                                      {9, flag(o.skipCompanions)},
                                                      {10, std::to_string(o.keepFreeMB)},
                                                      {11, flag(o.playlist)},
                                                      {19, flag(o.keepFolders)},
                                                      {20, flag(o.albums)}}) {
            Store(number, text);
        }
    }
    window = std::make_unique<ObservedWindow>(
        MainWindowServices{{*api, *factory, power, desktop, &history, nullptr, &tagger}, random});
    ASSERT_TRUE(window->Load());
    window->onYield = [this] {
        const auto started = static_cast<int>(window->started.size());
        // The exchange empties the member before the action runs, so an action that leads to
        // another yield is not called again, and it may set a new fault of its own.
        if (faultAction_ && started >= faultAfterCopies_) std::exchange(faultAction_, nullptr)();
    };
}

void E2eFixture::PressCopy() { window->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click(); }

// The count is of songs started, not finished: with 2 the action comes at the first yield after
// the second song has begun, and with 0 at the very first yield.
void E2eFixture::AfterCopies(int copies, std::function<void()> action) {
    faultAction_ = std::move(action);
    faultAfterCopies_ = copies;
}

void E2eFixture::ExpectFailedRun(const std::string& message) {
    // An ASSERT, because the next line reads the first message and must not run when there is
    // none.
    ASSERT_EQ(desktop.messages.size(), 1u) << "the failure is reported once";
    // Only the beginning is compared, so the text may go on with details such as a path.
    EXPECT_TRUE(desktop.messages[0].text.starts_with(message)) << desktop.messages[0].text;
    EXPECT_FALSE(desktop.ended);
    EXPECT_TRUE(power.calls.empty()) << "a failed run never powers the computer off";
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("btnRef"))->isEnabled()) << "the window is idle";
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("cmdStop"))->text(), QStringLiteral("&Stop"));
}

std::string E2eFixture::Status() const {
    return window->findChild<QLabel*>(QStringLiteral("lblStatus"))->text().toStdString();
}

std::vector<std::string> E2eFixture::DestinationNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Destination())) {
        // Folders are left out, and the names come in whatever order the file system gives them.
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    return names;
}

void E2eFixture::ExpectWholeCopies(bool inFolders) const {
    for (const auto& entry : fs::recursive_directory_iterator(Destination())) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !IsMusicName(name)) continue;
        // Unless folders are asked for, songs below the destination's top level are passed over
        // rather than reported.
        if (!inFolders && entry.path().parent_path() != Destination()) continue;
        const std::string copy = ReadText(entry.path());
        const bool whole = std::any_of(library.music.begin(), library.music.end(), [&](const fs::path& path) {
            // A name the card refuses lands under its safe name.
            const std::string source = path.filename().string();
            const bool named = EqualsIgnoringCase(source, name) || CardName(source, {.safeNames = true}) == name;
            // The name is tested first, so only songs that could match are read. A case may have
            // deleted source songs during the run; those cannot vouch for a copy.
            return named && fs::exists(path) && ReadText(path) == copy;
        });
        EXPECT_TRUE(whole) << name << " on the " << card->Kind() << " card is no whole copy";
    }
}

void E2eFixture::ExpectNoUnfinishedCopy() const {
    // Searches from the card's root and not from the destination, so that leftovers beside the
    // music folder are found too.
    for (const auto& entry : fs::recursive_directory_iterator(CardRoot())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".velbrook-")) << entry.path();
    }
}

void E2eFixture::ExpectCardFull(const std::vector<std::string>& excludedWords) const {
    struct statvfs info {};
    ASSERT_EQ(::statvfs(CardRoot().c_str(), &info), 0);
    // The run's staging folder, removed at its end, held up to a group of 128
    // temporary names: its clusters came back after the run found the card full.
    constexpr double kStagingFolder = 64 * 1024;
    const double freeBytes = static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize) - kStagingFolder;
    // Free space that rounds to 0 MiB counts as full: 500,000 bytes are 0.48 MiB and end the check
    // here, while 600,000 bytes are 0.57 MiB, round to 1 and lead to the test of each song.
    if (std::nearbyint(freeBytes / (1 << 20)) <= 0) return;
    const auto names = DestinationNames();
    for (const auto& path : library.music) {
        if (!fs::exists(path)) continue;
        const std::string name = path.filename().string();
        const bool onCard =
            std::any_of(names.begin(), names.end(), [&](const std::string& n) { return EqualsIgnoringCase(n, name); });
        const bool excluded = std::any_of(excludedWords.begin(), excludedWords.end(), [&](const std::string& word) {
            // The word may stand anywhere in the path, so a folder's name excludes all the songs
            // below it.
            return FoldCase(path.string()).find(FoldCase(word)) != std::string::npos;
        });
        if (onCard || excluded) continue;
        // A file may also have been refused for the clusters its last bytes round up to.
        EXPECT_GE(static_cast<double>(fs::file_size(path)) + static_cast<double>(info.f_frsize), freeBytes)
            << path << " would still have fitted into " << freeBytes << " bytes";
    }
}

}  // namespace velbrook::test
