#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "cards/Cards.h"
#include "copy_engine/RandomDraw.h"
#include "e2e/Library.h"
#include "gui/RecordingDesktop.h"
#include "main_window/MainWindow.h"
#include "platform/common/FileCopyHistory.h"
#include "platform/linux/LinuxObjectFactory.h"
#include "platform/linux/LinuxWindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "support/KeepingTagger.h"
#include "support/RecordingPower.h"
#include "support/TempDir.h"

namespace velbrook::test {

// The real window, which also lets the test watch the songs a run starts and act at its yields.
class ObservedWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    // The songs started, with their phase, in order.
    std::vector<std::pair<CopyPhase, std::string>> started;
    std::function<void()> onYield;
    void SongStarted(CopyPhase phase, const std::string& source) override {
        started.emplace_back(phase, source);
        MainWindow::SongStarted(phase, source);
    }
    void Yield() override {
        if (onYield) onYield();
        MainWindow::Yield();
    }
};

// A whole run of the real program on a real card (tmpfs or exFAT, the test's
// parameter), pinned as the removable drive E: with the real mount table.
class E2eFixture : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    // A card of the kernel's own drivers must be left clean by every case.
    void TearDown() override;

    // What the user left in the settings store.
    struct Settings {
        std::string source;  // the music folder when empty
        std::string destination = "E:\\Music";
        int finishing = 3;
        std::string exclusions;
        int beforeCopying = 0;
        // Stored as values 5 to 11, 19 and 20 only when given; otherwise those are absent.
        std::optional<RunOptions> options;
    };

    // Settings as the user left them, then the window loads and Copy files is pressed.
    void RunProgram(const std::string& exclusions = "", int beforeCopying = 0, int finishing = 1);
    // Stores the settings and loads the window, with the fault hook in place.
    void LoadWindow(const Settings& settings);
    void PressCopy();
    // Calls `action` once, at the first yield after `copies` files began copying.
    void AfterCopies(int copies, std::function<void()> action);
    // The run ended with one message that begins with `message`, no finishing
    // action, and the window idle again.
    void ExpectFailedRun(const std::string& message);
    void Store(int number, const std::string& text);
    // The test's own home, config and data folders.
    XdgDirs Dirs() const;
    std::string Stored(int number) const;

    std::filesystem::path Music() const { return dir.Path() / "music"; }
    std::filesystem::path CardRoot() const { return dir.Path() / "card"; }
    std::filesystem::path Destination() const { return CardRoot() / "Music"; }
    std::string Status() const;

    // The kind of card: the parameter, or its part before a "/" (what follows names a case of the table).
    std::string CardKind() const;
    // Every music-named file in the destination (and in its folders, `inFolders`) is a whole copy of a
    // source file of its name.
    void ExpectWholeCopies(bool inFolders = false) const;
    // No copy in progress is left anywhere on the card.
    void ExpectNoUnfinishedCopy() const;
    // The run ended because the card was full: no file left out would still have fitted.
    void ExpectCardFull(const std::vector<std::string>& excludedWords) const;
    std::vector<std::string> DestinationNames() const;

    TempDir dir;
    std::unique_ptr<Card> card;
    Library library;
    std::unique_ptr<LiveDriveTable> drives;
    std::unique_ptr<LinuxWindowsApi> api;
    std::unique_ptr<LinuxObjectFactory> factory;
    RecordingDesktop desktop;
    RecordingPower power;
    RandomDraw random = RandomDraw::FromSystem();
    FileCopyHistory history{(dir.Path() / "data/velbrook/copied").string()};
    // The car stereo implies player-safe tags; which tags go to the card is tested with the real converter.
    KeepingTagger tagger;
    std::unique_ptr<ObservedWindow> window;

private:
    std::function<void()> faultAction_;
    int faultAfterCopies_ = 0;
};

std::string CardKindName(const testing::TestParamInfo<std::string>& info);

// Every kind of card the tables run on; a kind this machine cannot mount skips itself.
inline auto CardKinds() { return testing::Values("tmpfs", "exfat", "fat32", "kernelexfat"); }

}  // namespace velbrook::test
