#include "copy_engine/FileTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

#include "copy_engine/Capacity.h"
#include "copy_engine/CommitGroup.h"
#include "copy_engine/CopyComparer.h"
#include "platform/DestinationTexts.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;
using test::EntriesOf;
using test::ReadText;
using test::WriteFile;

// Records the offset and length of every read, passing the reads on.
class RecordingFile : public ByteFile {
public:
    RecordingFile(std::unique_ptr<ByteFile> inner, std::vector<std::pair<std::int64_t, std::size_t>>& reads)
        : inner_(std::move(inner)), reads_(reads) {}
    std::string Path() const override { return inner_->Path(); }
    std::int64_t Length() override { return inner_->Length(); }
    void ReadAt(std::int64_t offset, std::span<std::byte> buffer) override {
        reads_.emplace_back(offset, buffer.size());
        inner_->ReadAt(offset, buffer);
    }
    void WriteAt(std::int64_t offset, std::span<const std::byte> buffer) override { inner_->WriteAt(offset, buffer); }
    void CopyFrom(ByteFile& source, std::int64_t from, std::int64_t to, std::span<std::byte> buffer) override {
        inner_->CopyFrom(source, from, to, buffer);
    }
    void Flush() override { inner_->Flush(); }
    void FlushDisk() override { inner_->FlushDisk(); }
    std::uint32_t Permissions() override { return inner_->Permissions(); }
    void GrantPermissions(std::uint32_t permissions) override { inner_->GrantPermissions(permissions); }
    void Close() override { inner_->Close(); }

private:
    std::unique_ptr<ByteFile> inner_;
    std::vector<std::pair<std::int64_t, std::size_t>>& reads_;
};

class RecordingDisk : public test::FakeDisk {
public:
    using FakeDisk::FakeDisk;
    std::vector<std::pair<std::int64_t, std::size_t>> reads;
    std::unique_ptr<ByteFile> OpenForReading(const std::string& path) override {
        return std::make_unique<RecordingFile>(FakeDisk::OpenForReading(path), reads);
    }
};

// A file-system object whose deletions always fail, as for a file another program holds open.
class StubbornFso : public FileSystemObject {
public:
    explicit StubbornFso(FileSystemObject& real) : real_(real) {}
    int attempts = 0;
    std::unique_ptr<Folder> GetFolder(const std::string& path) override { return real_.GetFolder(path); }
    bool FileExists(const std::string& path) override { return real_.FileExists(path); }
    bool FolderExists(const std::string& path) override { return real_.FolderExists(path); }
    void DeleteFile(const std::string&) override {
        ++attempts;
        throw ScriptingError("Permission denied");
    }
    void CreateFolder(const std::string& path) override { real_.CreateFolder(path); }
    bool DeleteEmptyFolder(const std::string& path) override { return real_.DeleteEmptyFolder(path); }
    void CopyFile(const std::string& s, const std::string& d, bool o) override { real_.CopyFile(s, d, o); }

private:
    FileSystemObject& real_;
};

class FileTransferTest : public EngineFixture {
protected:
    // The card held as a run holds it, with its staging folder; taken at first use, after any mount.
    DestinationHold& Held() {
        if (!card_) {
            card_ = disk.HoldDestination("E:\\");
            card_->MakeFolder(std::string("E:\\") + kStagingFolder);
        }
        return *card_;
    }
    FileTransfer& Transfer() {
        if (!transfer_) transfer_.emplace(context, group, Held(), kStaging);
        return *transfer_;
    }
    // The same over a disk that notes every read.
    FileTransfer& Chunked() {
        if (!chunked_) chunked_.emplace(recordingContext, chunkedGroup, Held(), kStaging);
        return *chunked_;
    }
    // Copies by the chunked route and puts the copy in place.
    void CopyInChunks(const std::string& source, const std::string& destination) {
        ASSERT_EQ(Chunked().CopyFileInChunks(source, destination), FileTransfer::Copied::Waiting);
        chunkedGroup.Commit();
    }
    // Copies by the one route and puts the copy in place.
    void CopyOne(const std::string& source, const std::string& destination) {
        Transfer().CopyOneFile(source, destination);
        group.Commit();
    }

    std::string CardText(const std::string& name) { return "E:\\" + name; }
    // The card's entries but the staging folder.
    std::vector<std::string> CardEntries() {
        std::vector<std::string> names;
        for (const auto& entry : EntriesOf(Card())) {
            if (entry.path().filename() != kStagingFolder) names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::vector<std::string> StagingEntries() {
        std::vector<std::string> names;
        for (const auto& entry : EntriesOf(Card() / kStagingFolder)) names.push_back(entry.path().filename().string());
        return names;
    }

    const std::string kStaging = std::string("E:\\") + kStagingFolder + "\\";
    RecordingDisk recording{*host.api};
    EngineContext recordingContext{view, stop, recording, fileSystem};
    CommitGroup group;
    CommitGroup chunkedGroup;

private:
    std::unique_ptr<DestinationHold> card_;
    std::optional<FileTransfer> transfer_;
    std::optional<FileTransfer> chunked_;
};

TEST_F(FileTransferTest, ChunksLandAtTheirOffsetsWithSevenYieldsEach) {
    WriteFile(Music() / "a.mp3", 600000);
    CopyInChunks(MusicText("a.mp3"), CardText("a.mp3"));
    using Read = std::pair<std::int64_t, std::size_t>;
    EXPECT_EQ(recording.reads, (std::vector<Read>{{0, 262144}, {262144, 262144}, {524288, 75712}}));
    EXPECT_EQ(view.yields, 22);
    EXPECT_EQ(ReadText(Card() / "a.mp3"), ReadText(Music() / "a.mp3"));
    EXPECT_EQ(CardEntries(), std::vector<std::string>{"a.mp3"});
}

TEST_F(FileTransferTest, ChunkBoundaries) {
    const std::pair<std::size_t, int> cases[] = {{262144, 8}, {262145, 15}, {0, 1}};
    for (const auto& [size, yields] : cases) {
        WriteFile(Music() / "s.mp3", size, static_cast<unsigned>(size));
        view.yields = 0;
        CopyInChunks(MusicText("s.mp3"), CardText("s.mp3"));
        EXPECT_EQ(view.yields, yields) << size;
        EXPECT_EQ(fs::file_size(Card() / "s.mp3"), size);
        EXPECT_EQ(ReadText(Card() / "s.mp3"), ReadText(Music() / "s.mp3"));
        fs::remove(Card() / "s.mp3");
    }
}

TEST_F(FileTransferTest, StopDuringTheSecondChunkLeavesNothingOnTheCard) {
    WriteFile(Music() / "a.mp3", 600000);
    // Yield 1 on entry, 2..8 for the first chunk, 9 and 10 before the second read.
    view.onYield = [this](int number) {
        if (number == 10) stop.raised = true;
    };
    EXPECT_EQ(Chunked().CopyFileInChunks(MusicText("a.mp3"), CardText("a.mp3")), FileTransfer::Copied::No);
    chunkedGroup.Commit();
    EXPECT_EQ(recording.reads.size(), 2u) << "the third chunk is not read";
    EXPECT_TRUE(CardEntries().empty());
    EXPECT_EQ(fs::file_size(Music() / "a.mp3"), 600000u);
}

TEST_F(FileTransferTest, StopAtTheFirstYieldsCopiesNothingAndDeletesNothing) {
    WriteFile(Music() / "a.mp3", 1000);
    WriteFile(Music() / ".hidden.mp3", 1000);
    WriteFile(Card() / "a.mp3", 50);
    view.onYield = [this](int) { stop.raised = true; };
    EXPECT_EQ(Transfer().CopyOneFile(MusicText("a.mp3"), CardText("a.mp3")), FileTransfer::Copied::No);
    EXPECT_EQ(Transfer().CopyOneFile(MusicText(".hidden.mp3"), CardText("h.mp3")), FileTransfer::Copied::No);
    group.Commit();
    EXPECT_EQ(CardEntries(), std::vector<std::string>{"a.mp3"});
    EXPECT_EQ(fs::file_size(Card() / "a.mp3"), 50u);
}

// Whatever its source path's length or its name, and however long its path on
// the card, a copy is written in the staging folder through the hold, waits
// in the group, and never takes a name that something else took meanwhile.
TEST_F(FileTransferTest, EveryCopyTakesTheOneRouteThroughTheHold) {
    struct Row {
        const char* name;
        fs::path source;     // below the music folder
        std::string target;  // below the card
    };
    const std::string longFolder(200, 'f');
    const Row rows[] = {
        {"ShortPaths", "a.mp3", "a.mp3"},
        {"LongSourcePath", fs::path(std::string(200, 's')) / std::string(200, 't') / "long.mp3", "long.mp3"},
        {"DotName", ".hidden.mp3", ".hidden.mp3"},
        {"LongCardPath", "b.mp3", longFolder + "\\" + std::string(100, 'n') + ".mp3"},
    };
    Held().MakeFolder("E:\\" + longFolder);
    for (const bool taken : {true, false}) {
        for (const auto& row : rows) {
            fs::create_directories((Music() / row.source).parent_path());
            WriteFile(Music() / row.source, 5000, 3);
            const std::string source = TextOf(Music() / row.source);
            const std::string target = "E:\\" + row.target;
            ASSERT_EQ(Transfer().CopyOneFile(source, target), FileTransfer::Copied::Waiting) << row.name;
            EXPECT_TRUE(group.Holds(target)) << row.name;
            EXPECT_EQ(EntriesOf(Card() / kStagingFolder).size(), 1u) << row.name << ": written in the staging folder";
            std::string below = row.target;
            std::ranges::replace(below, '\\', '/');
            const fs::path hostTarget = Card() / below;
            if (taken) WriteFile(hostTarget, 7, 9);
            const auto result = group.Commit();
            EXPECT_EQ(result.placed, std::vector<bool>{!taken}) << row.name;
            EXPECT_FALSE(result.cardFailure) << row.name;
            EXPECT_EQ(fs::file_size(hostTarget), taken ? 7u : 5000u) << row.name;
            if (!taken) {
                EXPECT_EQ(ReadText(hostTarget), ReadText(Music() / row.source)) << row.name;
            }
            EXPECT_TRUE(EntriesOf(Card() / kStagingFolder).empty()) << row.name;
            fs::remove(hostTarget);
        }
    }
}

// A song's new tag goes first and its bytes follow from its audio on, past
// one chunk; reading back tells that copy from one with another tag or audio.
TEST_F(FileTransferTest, ACopyWithANewTagIsThatTagAndTheSongsAudio) {
    const std::size_t songBytes = static_cast<std::size_t>(kChunkBytes) * 2 + 777;
    WriteFile(Music() / "a.mp3", songBytes, 4);
    const std::string song = ReadText(Music() / "a.mp3");
    const CardTag tag{std::string(1500, 't'), 300};
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("a.mp3"), CardText("a.mp3"), &tag), FileTransfer::Copied::Waiting);
    group.Commit();
    EXPECT_EQ(ReadText(Card() / "a.mp3"), tag.bytes + song.substr(300));

    CopyComparer comparer(disk);
    const auto copy = disk.OpenForReading(CardText("a.mp3"));
    EXPECT_TRUE(comparer.HoldsTheSameBytes(*copy, MusicText("a.mp3"), &tag));
    EXPECT_FALSE(comparer.HoldsTheSameBytes(*copy, MusicText("a.mp3"))) << "the song's own bytes are not the copy's";
    const CardTag otherTag{std::string(1499, 't') + "x", 300};
    EXPECT_FALSE(comparer.HoldsTheSameBytes(*copy, MusicText("a.mp3"), &otherTag));
    const CardTag otherAudio{tag.bytes, 301};
    EXPECT_FALSE(comparer.HoldsTheSameBytes(*copy, MusicText("a.mp3"), &otherAudio));
}

TEST_F(FileTransferTest, AnExistingDestinationIsNeverReplaced) {
    WriteFile(Card() / "a.mp3", 900000, 7);
    WriteFile(Music() / "a.mp3", 1000, 8);
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("a.mp3"), CardText("a.mp3")), FileTransfer::Copied::Waiting);
    const auto result = group.Commit();
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].cause, FailureCause::NameTaken);
    EXPECT_EQ(fs::file_size(Card() / "a.mp3"), 900000u);
    EXPECT_EQ(CardEntries(), std::vector<std::string>{"a.mp3"});
}

TEST_F(FileTransferTest, VanishedSourceFailsForThatFileOnly) {
    try {
        Transfer().CopyOneFile(MusicText("gone.mp3"), CardText("gone.mp3"));
        FAIL() << "a missing source must fail";
    } catch (const FileError& error) {
        EXPECT_EQ(error.scope, FailureScope::SourceFile) << error.what();
    }
    EXPECT_TRUE(CardEntries().empty());
}

TEST_F(FileTransferTest, DeleteWithRetryGivesUpAfterOneThousandAndOneAttempts) {
    WriteFile(Card() / "held.mp3", 10);
    StubbornFso held(fileSystem);
    EngineContext stubborn{view, stop, disk, held};
    DeleteFileWithRetry(stubborn, CardText("held.mp3"));
    EXPECT_EQ(held.attempts, 1001);
    EXPECT_EQ(view.yields, 1001);
    EXPECT_TRUE(fs::exists(Card() / "held.mp3"));
    view.yields = 0;
    DeleteFileWithRetry(context, CardText("none.mp3"));
    EXPECT_EQ(view.yields, 0);
    DeleteFileWithRetry(context, CardText("held.mp3"));
    EXPECT_EQ(view.yields, 1);
    EXPECT_FALSE(fs::exists(Card() / "held.mp3"));
}

TEST_F(FileTransferTest, NoRoomOnARealCardRemovesThePartialCopy) {
    if (!MountCard(1 << 20)) GTEST_SKIP() << MountRefusal();
    WriteFile(Music() / "big.mp3", 3 << 20);
    try {
        Transfer().CopyOneFile(MusicText("big.mp3"), CardText("big.mp3"));
        FAIL() << "a copy larger than the card must fail";
    } catch (const FileError& error) {
        // A room check comes before every copy of a run: a card that then runs out fails the run.
        EXPECT_EQ(error.scope, FailureScope::Card) << error.what();
    }
    EXPECT_TRUE(CardEntries().empty());
}

// A copy is readable as cp would leave it: the source's permissions less the
// umask (022 here; other masks are tested on the host layer).
TEST_F(FileTransferTest, CopiesTakeTheSourcesPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows gives a new file the access rules of its folder; there are no permission bits to copy";
#endif
    for (const fs::perms source : {fs::perms(0644), fs::perms(0600), fs::perms(0755)}) {
        WriteFile(Music() / "a.mp3", 300000, 1);
        fs::permissions(Music() / "a.mp3", source);
        CopyOne(MusicText("a.mp3"), "E:\\a.mp3");
        EXPECT_EQ(fs::status(Card() / "a.mp3").permissions(), source);
        // The file-system object's copy, which scripts use, does the same.
        fileSystem.CopyFile(MusicText("a.mp3"), "E:\\b.mp3", true);
        EXPECT_EQ(fs::status(Card() / "b.mp3").permissions(), source);
        // A copy never replaces a file: the next one goes to a card without these.
        fs::remove(Card() / "a.mp3");
        fs::remove(Card() / "b.mp3");
    }
}

// Copies wait in their group under temporary names, count as on the card, and
// take their names together.
TEST_F(FileTransferTest, GroupedCopiesTakeTheirNamesTogether) {
    WriteFile(Music() / "a.mp3", 1000, 1);
    WriteFile(Music() / "b.mp3", 1000, 2);
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("a.mp3"), "E:\\a.mp3"), FileTransfer::Copied::Waiting);
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("b.mp3"), "E:\\b.mp3"), FileTransfer::Copied::Waiting);
    EXPECT_TRUE(CardNames().empty());
    EXPECT_EQ(StagingEntries().size(), 2u);
    for (const auto& name : StagingEntries()) EXPECT_TRUE(name.ends_with(".tmp")) << name;
    EXPECT_TRUE(group.Holds("e:\\A.MP3"));
    EXPECT_FALSE(group.Holds("E:\\Album\\a.mp3")) << "a copy of that name in another folder is another copy";
    const RunRequest request = view.Request();
    EXPECT_EQ(Capacity(context, group, request).CheckCopy(MusicText("a.mp3")).verdict, CopyCheck::Verdict::Namesake);
    const auto result = group.Commit();
    EXPECT_EQ(result.placed, (std::vector<bool>{true, true}));
    EXPECT_EQ(result.lastCommitted, "E:\\b.mp3");
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    EXPECT_FALSE(group.Holds("E:\\a.mp3"));
    // Copies dropped with the group leave nothing behind.
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("a.mp3"), "E:\\c.mp3"), FileTransfer::Copied::Waiting);
    group.Discard();
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

// A group put in place beside the next copies: its names count as on the
// card until it is done, and the copies added meanwhile wait for a group of
// their own.
TEST_F(FileTransferTest, AGroupPutInPlaceBesideLeavesTheNextCopiesWaiting) {
    WriteFile(Music() / "a.mp3", 1000, 1);
    WriteFile(Music() / "b.mp3", 1000, 2);
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("a.mp3"), "E:\\a.mp3"), FileTransfer::Copied::Waiting);
    group.BeginCommit();
    EXPECT_TRUE(group.Holds("E:\\A.mp3")) << "a name being put in place is taken";
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("b.mp3"), "E:\\b.mp3"), FileTransfer::Copied::Waiting);
    const auto first = group.FinishCommit();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->placed, std::vector<bool>{true});
    EXPECT_FALSE(first->cardFailure);
    EXPECT_FALSE(group.Holds("E:\\a.mp3"));
    EXPECT_TRUE(group.Holds("E:\\b.mp3"));
    EXPECT_EQ(CardNames(), std::vector<std::string>{"a.mp3"});
    EXPECT_EQ(StagingEntries().size(), 1u);
    EXPECT_FALSE(group.FinishCommit()) << "no group was begun since";
    group.BeginCommit();
    EXPECT_EQ(group.FinishCommit()->placed, std::vector<bool>{true});
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

// A file put on the card by hand while a copy of its name waits keeps its
// name and its bytes; the waiting copy goes.
TEST_F(FileTransferTest, AWaitingCopyNeverReplacesAFileThatAppeared) {
    WriteFile(Music() / "a.mp3", 1000, 1);
    WriteFile(Music() / "b.mp3", 1000, 2);
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("a.mp3"), "E:\\a.mp3"), FileTransfer::Copied::Waiting);
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("b.mp3"), "E:\\b.mp3"), FileTransfer::Copied::Waiting);
    WriteFile(Card() / "a.mp3", 500, 9);
    const auto result = group.Commit();
    EXPECT_EQ(result.placed, (std::vector<bool>{false, true}));
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].cause, FailureCause::NameTaken);
    EXPECT_FALSE(result.cardFailure);
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    EXPECT_EQ(fs::file_size(Card() / "a.mp3"), 500u);
}

// A song that cannot be read again for the read-back (a converted file gone
// from the computer's disk) costs that copy only: the card is not to blame.
TEST_F(FileTransferTest, ASongThatCannotBeReadBackCostsItsCopyOnly) {
    WriteFile(Music() / "a.mp3", 1000, 1);
    WriteFile(Music() / "b.mp3", 1000, 2);
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("a.mp3"), "E:\\a.mp3"), FileTransfer::Copied::Waiting);
    ASSERT_EQ(Transfer().CopyOneFile(MusicText("b.mp3"), "E:\\b.mp3"), FileTransfer::Copied::Waiting);
    const auto result = group.Commit([&](ByteFile&, const std::string& source) {
        if (source == MusicText("b.mp3")) throw FileError("Cannot open " + source, FailureScope::SourceFile);
        return true;
    });
    EXPECT_FALSE(result.cardFailure);
    EXPECT_EQ(result.placed, (std::vector<bool>{true, false}));
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].source, MusicText("b.mp3"));
    EXPECT_EQ(CardNames(), std::vector<std::string>{"a.mp3"}) << "no temporary file is left";
}

}  // namespace
}  // namespace velbrook
