/*
 * Runs the whole shuffle copy on temporary folders, with a scripted view and a recording power
 * object, and judges it by the files on the card, the statuses shown and the power calls made. A
 * test writes its source files and sets the view's fields first, then calls CopyAll, which returns
 * when the run is over or throws RunFailure. Stops, vanishing files and late choices enter through
 * view.onYield, which is called while the run works. Copies() rebuilds the order of copying from
 * the statuses. The card safety tests swap in a disk that notes its syncs, or remount a real card
 * in mid-run.
 */
#include "copy_engine/ShuffleCopyRun.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include "copy_engine/RunFailure.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;
using test::ReadText;
using test::WriteFile;

// Both phase texts end in a line break, and the source path follows at once, so Copies() gets the
// path by cutting off the prefix.
constexpr const char* kNew = "Copying non-duplicable file...\r\n";
constexpr const char* kKnown = "Copying duplicable file...\r\n";
constexpr const char* kOver = "The process is over.";

class ShuffleCopyRunTest : public EngineFixture {
protected:
    // The source paths in the order they were copied, each with its phase.
    std::vector<std::pair<std::string, std::string>> Copies() const {
        std::vector<std::pair<std::string, std::string>> copies;
        for (const auto& status : view.statuses) {
            for (const char* phase : {kNew, kKnown}) {
                // The two prefixes part at their ninth character, n against d, so a status yields
                // at most one entry, and statuses of other kinds yield none.
                if (status.starts_with(phase)) copies.emplace_back(phase, status.substr(std::string(phase).size()));
            }
        }
        return copies;
    }

    // Every file on the card is a complete copy of a source file of its name.
    void ExpectCardHoldsWholeCopies() {
        for (const auto& name : CardNames()) {
            // An ASSERT in a helper returns from the helper only: the calling test goes on with
            // its remaining checks.
            ASSERT_FALSE(name.ends_with(".tmp")) << "unfinished copy left: " << name;
            bool found = false;
            for (const auto& entry : fs::recursive_directory_iterator(Music())) {
                // Names are compared exactly, case included, but any source folder will do: when
                // two folders hold a song of the same name, a match with either content is enough.
                if (entry.path().filename() == name && ReadText(entry.path()) == ReadText(Card() / name)) found = true;
            }
            EXPECT_TRUE(found) << name << " is not a whole copy of a source file";
        }
    }
};

TEST_F(ShuffleCopyRunTest, NewNamesAreDrawnBeforeKnownOnes) {
    for (int i = 1; i <= 6; ++i) WriteFile(Music() / ("Pop/new" + std::to_string(i) + ".mp3"), 1000 * i, i);
    WriteFile(Music() / "Rock/Known.MP3", 5000, 50);
    // The card's spelling differs from the source's only in case and must still count as known,
    // which puts Rock\Known.MP3 behind the six new songs.
    WriteFile(Card() / "known.mp3", 10, 9);
    run.CopyAll();
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(copies[i].first, kNew);
    EXPECT_EQ(copies[6], std::make_pair(std::string(kKnown), MusicText("Rock\\Known.MP3")));
    // Seven and not eight: known.mp3 is gone from the card. The check below compares names
    // exactly, so the song must now stand there in the source's spelling, Known.MP3.
    EXPECT_EQ(CardNames().size(), 7u);
    ExpectCardHoldsWholeCopies();
    EXPECT_EQ(view.Status(), kOver);
    EXPECT_TRUE(power.calls.empty());
}

TEST_F(ShuffleCopyRunTest, DetectOnlyWithEveryNameKnownCopiesNothingAndFinishes) {
    WriteFile(Music() / "a.mp3", 100, 1);
    WriteFile(Music() / "b.wma", 100, 2);
    WriteFile(Card() / "a.mp3", 7, 3);
    WriteFile(Card() / "b.wma", 7, 4);
    view.processOnMemory = 1;
    run.CopyAll();
    EXPECT_TRUE(Copies().empty());
    // The source song has 100 bytes, so a size of 7 shows that the card's own file was left as it
    // was.
    EXPECT_EQ(fs::file_size(Card() / "a.mp3"), 7u);
    EXPECT_EQ(view.statuses[view.statuses.size() - 2], "");
    EXPECT_EQ(view.Status(), kOver);
}

TEST_F(ShuffleCopyRunTest, EmptySourceStillRunsTheFinishingAction) {
    view.actionWhenFinished = 3;
    run.CopyAll();
    EXPECT_TRUE(view.hidden && view.saved && view.ended);
    // Only the last power call is pinned, so calls that prepare the shutdown may come before it.
    EXPECT_EQ(power.calls.back(), "ExitWindowsEx 8 0");
}

TEST_F(ShuffleCopyRunTest, ExclusionsAreNeverCopied) {
    WriteFile(Music() / "Rock/r.mp3", 100, 1);
    WriteFile(Music() / "Pop/Alive.mp3", 100, 2);
    WriteFile(Music() / "Pop/keep.mp3", 100, 3);
    WriteFile(Music() / "Voicerec/memo.wma", 100, 4);
    // Elements are parted by slashes. Rock\* takes r.mp3 and *live* takes Alive.mp3, because
    // "live" may stand inside a word. The third element begins with a line break and the fourth
    // repeats it without one, so memo.wma is excluded whether or not the break is trimmed.
    view.exclusions = " Rock\\* / *live*/\n*Voicerec\\*.* /*Voicerec\\*.*";
    run.CopyAll();
    EXPECT_EQ(CardNames(), std::vector<std::string>{"keep.mp3"});
}

TEST_F(ShuffleCopyRunTest, ExclusionPatternsArePreparedPerElement) {
    // Each element is trimmed and put behind the source folder unless it names a drive, as
    // E:\Old\* does. The empty element between the two slashes becomes the bare folder D:\Music\,
    // and \Live\* keeps its own backslash, which gives a double one.
    const auto patterns = ShuffleCopyRun::PrepareExclusions(" *live* /E:\\Old\\*//\\Live\\*", "D:\\Music");
    EXPECT_EQ(patterns, (std::vector<std::string>{"D:\\Music\\*live*", "E:\\Old\\*", "D:\\Music\\",
                                                  "D:\\Music\\\\Live\\*"}));
    EXPECT_TRUE(ShuffleCopyRun::PrepareExclusions("", "D:\\Music").empty());
    EXPECT_EQ(ShuffleCopyRun::PrepareExclusions("*", "E:\\"), std::vector<std::string>{"E:\\*"});
}

TEST_F(ShuffleCopyRunTest, FinishingActionIsReadWhenTheDrawingEnds) {
    for (int i = 0; i < 5; ++i) WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 100, i);
    // The choice is made at a yield, when the run is already under way, so a run that read it once
    // at its start would miss it.
    view.onYield = [this](int) { view.actionWhenFinished = 2; };
    run.CopyAll();
    EXPECT_TRUE(view.hidden && view.saved && view.ended);
    EXPECT_EQ(power.calls.back(), "SetSystemPowerState 1 0");
}

TEST_F(ShuffleCopyRunTest, TerminateSavesAndEnds) {
    view.actionWhenFinished = 1;
    run.CopyAll();
    EXPECT_TRUE(view.saved && view.ended);
    // Action 1 ends the program but neither hides the window nor touches the power, which sets it
    // apart from actions 2 and 3.
    EXPECT_FALSE(view.hidden);
    EXPECT_TRUE(power.calls.empty());
}

TEST_F(ShuffleCopyRunTest, StopDuringACopyAbandonsTheRunWithoutAFinishingAction) {
    WriteFile(Music() / "big.mp3", 2000000, 1);
    WriteFile(Music() / "other.mp3", 2000000, 2);
    view.actionWhenFinished = 3;
    int copyYields = 0;
    view.onYield = [&](int) {
        // The left side is tested first, so only yields during a copy are counted. The songs are
        // large enough for the sixth such yield to fall within the first copy, which the single
        // entry in Copies() confirms.
        if (view.Status().starts_with(kNew) && ++copyYields == 6) common.bStop = true;
    };
    run.CopyAll();
    EXPECT_TRUE(CardNames().empty()) << "the stopped copy leaves nothing";
    EXPECT_TRUE(power.calls.empty());
    // A stop overrides the chosen action 3: the program stays open and the computer stays on.
    EXPECT_FALSE(view.ended);
    EXPECT_EQ(Copies().size(), 1u);
}

TEST_F(ShuffleCopyRunTest, StopDuringTheSurveyAbandonsBeforeTheScan) {
    WriteFile(Card() / "old.mp3", 10);
    WriteFile(Music() / "a.mp3", 10);
    view.onYield = [this](int) { common.bStop = true; };
    run.CopyAll();
    // The stop is raised at the first yield, yet the card's old song is removed all the same. What
    // the stop prevents is the search of the source and so every copy.
    EXPECT_FALSE(fs::exists(Card() / "old.mp3"));
    for (const auto& status : view.statuses) EXPECT_FALSE(status.starts_with("Searching")) << status;
    EXPECT_TRUE(CardNames().empty());
}

TEST_F(ShuffleCopyRunTest, VanishedSourceIsSkippedAndTheRunGoesOn) {
    WriteFile(Music() / "a.mp3", 100, 1);
    WriteFile(Music() / "b.mp3", 100, 2);
    WriteFile(Music() / "c.mp3", 100, 3);
    // The song has to vanish after the scan has listed it. Removed earlier, it would never be
    // drawn, and the skipping of a missing source would go untested.
    bool removed = false;
    view.onYield = [&](int) {
        // Right after the scan: one source disappears before it is drawn.
        if (!removed && view.freeSpaceShown >= 2 && !view.Status().starts_with("Searching")) {
            fs::remove(Music() / "b.mp3");
            removed = true;
        }
    };
    run.CopyAll();
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"a.mp3", "c.mp3"}));
    EXPECT_EQ(view.Status(), kOver);
}

TEST_F(ShuffleCopyRunTest, PathsEqualApartFromCaseDoNotBreakTheRun) {
    WriteFile(Music() / "Pop/x.mp3", 100, 1);
    WriteFile(Music() / "pop/x.mp3", 100, 2);
    run.CopyAll();
    // Both songs are named x.mp3, so the card can hold only one of them, whichever is drawn first.
    EXPECT_EQ(CardNames(), std::vector<std::string>{"x.mp3"});
    EXPECT_EQ(view.Status(), kOver);
}

TEST_F(ShuffleCopyRunTest, MissingSourceFailsTheRunWithoutFinishing) {
    view.source = MusicText("missing");
    view.actionWhenFinished = 3;
    EXPECT_THROW(run.CopyAll(), RunFailure);
    EXPECT_TRUE(power.calls.empty());
}

TEST_F(ShuffleCopyRunTest, NoFreeMegabyteBeforeTheFirstDrawMakesExactlyOneDraw) {
    for (int i = 0; i < 5; ++i) WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 300 * 1024, i);
    disk.space = DiskFreeSpace{1, 512, 800, 0};  // 0.39 MB: room for one 300 KiB file, rounds to 0
    run.CopyAll();
    // One draw is made although the free space already rounds to 0 megabytes, so that value must
    // not keep the run from its first draw. The file takes 307,200 of the 409,600 bytes.
    EXPECT_EQ(Copies().size(), 1u);
    EXPECT_EQ(CardNames().size(), 1u);
    for (const auto& status : view.statuses) EXPECT_NE(status, "Processing... Wait for a while.");
    EXPECT_EQ(view.Status(), kOver);
}

TEST_F(ShuffleCopyRunTest, RealCardFillsUpWithWholeFilesOnly) {
    if (!MountCard(3 << 20)) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount->Reason();
    for (int i = 0; i < 8; ++i) WriteFile(Music() / ("big" + std::to_string(i) + ".mp3"), 900 * 1024, i);
    // The sources come to 8 × 900 + 8 × 60 = 7680 KiB for a card of 3072 KiB, so the run must meet
    // a full card whatever the order drawn.
    for (int i = 0; i < 8; ++i) WriteFile(Music() / ("small" + std::to_string(i) + ".wma"), 60 * 1024, 100 + i);
    run.CopyAll();
    ExpectCardHoldsWholeCopies();
    std::uintmax_t used = 0;
    for (const auto& name : CardNames()) used += fs::file_size(Card() / name);
    // The emptiest card that can count as filled holds two big songs and all eight small ones: 2 ×
    // 900 + 8 × 60 = 2280 KiB. The 792 KiB left cannot take a third big one, and 2280 is still
    // above the 2048 tested here.
    EXPECT_GT(used, 2u << 20) << "the card is filled";
    EXPECT_LE(used, 3u << 20);
    EXPECT_EQ(view.Status(), kOver);
}

}  // namespace
}  // namespace velbrook

namespace velbrook {
namespace {

// Notes the status shown at each sync of the card.
class SyncRecordingDisk : public test::FakeDisk {
public:
    SyncRecordingDisk(WindowsApi& real, test::ScriptedView& view) : FakeDisk(real), view_(view) {}
    std::vector<std::string> statusAtSync;
    void SyncFileSystem(const std::string& folder) override {
        // Noted before the call is passed on, so the entry is the status at the moment the sync
        // begins.
        statusAtSync.push_back(view_.Status());
        FakeDisk::SyncFileSystem(folder);
    }

private:
    test::ScriptedView& view_;
};

class CardSafetyTest : public test::EngineFixture {};

TEST_F(CardSafetyTest, CardIsSyncedBeforeTheRunReportsItsEnd) {
    test::WriteFile(Music() / "a.mp3", 1000);
    SyncRecordingDisk syncing(*host.api, view);
    // The fixture's own run uses the fixture's disk, so a second engine is put together around the
    // recording one. It shares the view, so the statuses still arrive there.
    EngineContext syncContext{view, common, syncing, oFso, power};
    Capacity syncCapacity(syncContext);
    FileTransfer syncTransfer(syncContext);
    ShuffleCopyRun syncRun(syncContext, syncCapacity, syncTransfer, random);
    syncRun.CopyAll();
    ASSERT_EQ(syncing.statusAtSync.size(), 1u);
    // The closing text may appear only after the sync, since a user who reads it may pull the card
    // out.
    EXPECT_NE(syncing.statusAtSync[0], "The process is over.");
    EXPECT_EQ(view.Status(), "The process is over.");
}

TEST_F(CardSafetyTest, CardTurnedReadOnlyEndsTheRunWithAFailure) {
    if (!MountCard(4 << 20)) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount->Reason();
    for (int i = 0; i < 4; ++i) test::WriteFile(Music() / ("s" + std::to_string(i) + ".mp3"), 1000, i);
    view.actionWhenFinished = 3;
    bool readOnly = false;
    view.onYield = [&](int) {
        if (!readOnly && view.Status().starts_with("Copying")) {
            // Linux refuses to make a mount read-only while a file on it is open for writing, so a
            // failed attempt leaves readOnly false and the next yield tries again. With MS_REMOUNT
            // the source and the file system type are ignored and may be null.
            readOnly = ::mount(nullptr, Card().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        }
    };
    EXPECT_THROW(run.CopyAll(), RunFailure);
    // Proves that the remount took place, so that the failure above has the cause the test is
    // about.
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(power.calls.empty());
    EXPECT_TRUE(CardNames().empty());
}

}  // namespace
}  // namespace velbrook
