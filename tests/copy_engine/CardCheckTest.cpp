/*
 * Tests the check that reads a card's music folder and tells what a given player cannot play or
 * show. Each test builds a folder tree behind E:\Music, sets PlayerLimits and compares the
 * outcome's counts and problems, which carry a folder, a name and a text. Two tables drive most of
 * it: one of limits broken one at a time, one of tag facts handed in through a TagReader. The last
 * test closes the circle by checking a card that a copy run wrote under the same limits.
 */
#include "copy_engine/CardCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "common/PathText.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;
using test::WriteText;

class CardCheckTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        fs::create_directories(Card() / "Music");
        // The file system is a text reported by the fixture's disk, so a test can change it
        // without formatting anything.
        disk.fileSystem = "FAT32";
    }

    CardCheckOutcome Check(const PlayerLimits& limits) { return CheckCard(disk, "E:\\Music", limits); }
};

// An MP3 of a few bytes behind an ID3v2 tag header of the given major version.
void WriteTaggedMp3(const fs::path& path, char version) {
    WriteText(path, std::string("ID3") + version + std::string(6, '\0') + "\xFF\xFB audio");
}

// One row of the fault table: make fills an empty music folder and sets the limit it breaks, and
// the last three fields are the one problem expected. An empty name means the problem is the
// folder's own.
struct OneFault {
    const char* fault;
    std::function<void(const fs::path& music, PlayerLimits& limits)> make;
    // Where the problem is told, below E:\Music, and the file or folder it names.
    const char* folder;
    const char* name;
    const char* text;
};

const OneFault kFaults[] = {
    {"songs in a folder",
     [](const fs::path& music, PlayerLimits& limits) {
         // Four songs against three allowed; cover.jpg is left out of the count, or the text would
         // say 5.
         limits.songsPerFolder = 3;
         for (int i = 0; i < 4; ++i) WriteFile(music / "A" / ("s" + std::to_string(i) + ".mp3"), 10, i);
         WriteFile(music / "A" / "cover.jpg", 10);
     },
     "\\A", "", "holds 4 songs; the player plays at most 3 in a folder"},
    {"folders in all",
     [](const fs::path& music, PlayerLimits& limits) {
         // A, A\B and C make three; the music folder itself is not counted.
         limits.foldersInAll = 2;
         fs::create_directories(music / "A" / "B");
         fs::create_directories(music / "C");
     },
     "", "", "holds 3 folders; the player reads at most 2"},
    {"folder levels",
     [](const fs::path& music, PlayerLimits& limits) {
         // For depth, unlike for the count of folders, the music folder is level 1: Music, A, B
         // make 3.
         limits.folderDepth = 2;
         WriteFile(music / "A" / "B" / "s.mp3", 10);
     },
     "\\A\\B", "", "lies 3 folder levels deep; the player reads at most 2"},
    {"files of any kind",
     [](const fs::path& music, PlayerLimits& limits) {
         limits.filesInAll = 3;
         // Makes the picture and the text file count too: three files in the music folder and one
         // in A give 4.
         limits.countsOtherFiles = true;
         WriteFile(music / "a.mp3", 10);
         WriteFile(music / "b.mp3", 10);
         WriteFile(music / "a.jpg", 10);
         WriteFile(music / "A" / "b.txt", 10);
     },
     "", "", "holds 4 files of any kind; the player reads at most 3"},
    {"songs in all",
     [](const fs::path& music, PlayerLimits& limits) {
         // Without countsOtherFiles the same limit counts songs alone, so a.jpg does not make it
         // 3.
         limits.filesInAll = 1;
         WriteFile(music / "a.mp3", 10);
         WriteFile(music / "A" / "b.mp3", 10);
         WriteFile(music / "a.jpg", 10);
     },
     "", "", "holds 2 files of songs; the player reads at most 1"},
    {"name's bytes",
     [](const fs::path& music, PlayerLimits& limits) {
         // The limit covers the whole name with its extension: "abcdefghi.mp3" is 9 + 4 = 13
         // bytes.
         limits.nameBytes = 12;
         WriteFile(music / "A" / fs::u8path("\xC3\xA9t\xC3\xA9.mp3"), 10);  // 10 bytes
         WriteFile(music / "A" / "abcdefghi.mp3", 10);
     },
     "\\A", "abcdefghi.mp3", "has a name of 13 bytes; the player reads names of at most 12"},
    {"a folder's name",
     [](const fs::path& music, PlayerLimits& limits) {
         // A folder with a bad name is told under its parent, with the folder as the name.
         limits.characters = NameCharacters::Ascii;
         fs::create_directories(music / fs::u8path("Bj\xC3\xB6rk"));
     },
     "", "Bj\xC3\xB6rk", "has a name the player does not show: it shows names in ASCII"},
    {"plain names",
     [](const fs::path& music, PlayerLimits& limits) {
         limits.characters = NameCharacters::Plain;
         // Passes, so the dot before the extension is allowed. The other name breaks the rule with
         // its small letters and its space.
         WriteFile(music / "SONG_1.MP3", 10);
         WriteFile(music / "Song 2.MP3", 10);
     },
     "", "Song 2.MP3", "has a name the player does not show: it shows names of A-Z, 0-9 and _ only"},
    {"playlist entries",
     [](const fs::path& music, PlayerLimits& limits) {
         limits.playlistEntries = 2;
         // Holds exactly two entries and must pass: the byte order mark, the # lines, the CR line
         // ends and the empty line are not songs. That the songs named are not on the card is no
         // problem either.
         WriteText(music / "a.m3u8", "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,a\r\na.mp3\r\nb.mp3\r\n\r\n");
         WriteText(music / "b.m3u8", "#EXTM3U\na.mp3\nb.mp3\nc.mp3\n");
     },
     "", "b.m3u8", "is a playlist of 3 songs; the player reads at most 2"},
    {"pls entries",
     [](const fs::path& music, PlayerLimits& limits) {
         limits.playlistEntries = 1;
         // The two File lines are the entries; the Title line adds none.
         WriteText(music / "a.pls", "[playlist]\nFile1=a.mp3\nTitle1=a\nFile2=b.mp3\nNumberOfEntries=2\n");
     },
     "", "a.pls", "is a playlist of 2 songs; the player reads at most 1"},
    {"playlist bytes",
     [](const fs::path& music, PlayerLimits& limits) {
         limits.playlistBytes = 20;
         // Each line is 15 characters and a line feed, so 2 x 16 = 32 bytes.
         WriteText(music / "a.m3u", "a-long-name.mp3\nb-long-name.mp3\n");
     },
     "", "a.m3u", "is a playlist of 32 bytes; the player reads at most 20"},
    {"playlists",
     [](const fs::path& music, PlayerLimits& limits) {
         // Playlists are counted over the whole tree, one here and one in A, so the problem is
         // told of the music folder.
         limits.playlists = 1;
         WriteText(music / "a.m3u", "a.mp3\n");
         WriteText(music / "A" / "b.m3u", "b.mp3\n");
     },
     "", "", "holds 2 playlists; the player reads at most 1"},
    {"a format",
     [](const fs::path& music, PlayerLimits& limits) {
         limits.formats = static_cast<std::uint32_t>(MusicFormat::Mp3);
         WriteFile(music / "a.mp3", 10);
         WriteFile(music / "b.flac", 10);
     },
     "", "b.flac", "is FLAC, which the player does not play"},
    {"ID3v2.4",
     [](const fs::path& music, PlayerLimits& limits) {
         limits.id3v23Latin1 = true;
         WriteTaggedMp3(music / "v3.mp3", 3);
         WriteTaggedMp3(music / "v4.mp3", 4);
         // Two bytes are too few for a tag header; such a file must pass without a problem or a
         // failure.
         WriteText(music / "short.mp3", "ID");
     },
     "", "v4.mp3", "has an ID3v2.4 tag; the player reads ID3v2.3"},
    {"file system", [](const fs::path&, PlayerLimits& limits) { limits.fileSystems = kFat16 | kFat32; }, "", "",
     "the card is exFAT; the player reads FAT16, FAT32"},
};

// Each card has one fault and the player's one limit it breaks; the check
// names that file and that limit, and nothing else.
TEST_F(CardCheckTest, FindsEachFaultAndNamesItsLimit) {
    for (const auto& fault : kFaults) {
        SCOPED_TRACE(fault.fault);
        // Clears what the last row wrote; leftovers would add problems to the next row's count.
        fs::remove_all(Card() / "Music");
        fs::create_directories(Card() / "Music");
        disk.fileSystem = std::string(fault.fault) == "file system" ? "exFAT" : "FAT32";
        PlayerLimits limits;
        fault.make(Card() / "Music", limits);
        const CardCheckOutcome outcome = Check(limits);
        EXPECT_EQ(outcome.failure, "");
        ASSERT_EQ(outcome.problems.size(), 1u);
        EXPECT_EQ(outcome.problems[0].folder, std::string("E:\\Music") + fault.folder);
        EXPECT_EQ(outcome.problems[0].name, fault.name);
        EXPECT_EQ(outcome.problems[0].text, fault.text);
        // The same card checked without limits shows that the problem came from the limit and not
        // from the files.
        EXPECT_TRUE(Check(PlayerLimits{}).problems.empty()) << "no limit, no problem";
    }
}

// Tag facts by song name, as a tag library would tell them.
class TagsByName : public TagReader {
public:
    std::map<std::string, Mp3TagFacts> facts;
    std::optional<Mp3TagFacts> ReadMp3Tag(ByteFile& file) override {
        // Looks up the bare file name, so songs of one name in different folders would share their
        // facts. No entry gives nullopt, as for a file whose tag could not be read.
        const auto found = facts.find(GetFileName(file.Path()));
        return found != facts.end() ? std::optional(found->second) : std::nullopt;
    }
};

// The defaults describe a tag with no wide texts and no cover, so a row names just what it is
// about.
Mp3TagFacts Tag(std::int32_t version, std::int32_t wideTexts = 0, std::optional<PictureFacts> cover = {}) {
    Mp3TagFacts facts;
    facts.version = version;
    facts.wideTextsThatFitLatin1 = wideTexts;
    facts.cover = cover;
    return facts;
}

struct TagRow {
    const char* name;
    Mp3TagFacts facts;
    const char* text;  // empty: no problem
};

TEST_F(CardCheckTest, TellsTheTagsAndArtThePlayerDoesNotShow) {
    using Kind = PictureFacts::Kind;
    // The picture rows lie close to the limits of 500 pixels and 200 KB. 400 x 501 fails by its
    // second side alone, while 500 x 500 passes on size and fails on its bytes. A KB is 1000 bytes
    // here and is rounded up, so 200001 bytes are told as 201 KB.
    const std::vector<TagRow> rows = {
        {"v23.mp3", Tag(3), ""},
        {"v24.mp3", Tag(4), "has an ID3v2.4 tag; the player reads ID3v2.3"},
        {"wide.mp3", Tag(3, 2),
         "has 2 tag texts in UTF-16 or UTF-8 that Latin-1 would hold; the player shows Latin-1 text"},
        {"fine art.mp3", Tag(3, 0, PictureFacts{Kind::Jpeg, 500, 400, 150000, false}), ""},
        {"wide art.mp3", Tag(3, 0, PictureFacts{Kind::Jpeg, 400, 501, 1000, false}),
         "has cover art of 400 x 501 pixels; the player shows at most 500 a side"},
        {"heavy art.mp3", Tag(3, 0, PictureFacts{Kind::Jpeg, 500, 500, 200001, false}),
         "has cover art of 201 KB; the player shows at most 200 KB"},
        {"png art.mp3", Tag(3, 0, PictureFacts{Kind::Png, 300, 300, 1000, false}),
         "has PNG cover art; the player shows baseline JPEG only"},
        {"gif art.mp3", Tag(3, 0, PictureFacts{Kind::Other, 0, 0, 1000, false}),
         "has cover art that is no JPEG; the player shows baseline JPEG only"},
        {"progressive art.mp3", Tag(3, 0, PictureFacts{Kind::Jpeg, 300, 300, 1000, true}),
         "has progressive JPEG cover art; the player shows baseline JPEG only"},
        {"unreadable.mp3", Tag(0), ""},
        {"broken tag.mp3", Tag(0), "has an ID3v2 tag that cannot be parsed; the player may show no tag or skip it"},
    };
    TagsByName tags;
    for (const auto& row : rows) {
        WriteFile(Card() / "Music" / row.name, 10);
        // A header whose size no tag can have.
        if (std::string(row.name) == "broken tag.mp3") {
            // The length of 10 is given because the header holds zero bytes. ID3v2 sizes take
            // seven bits from each byte, so four of 7F claim 268,435,455 bytes in a file of ten.
            WriteText(Card() / "Music" / row.name, std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10));
        }
        // Leaving out this entry makes the reader return nullopt, which is no problem. "broken
        // tag.mp3" differs: its facts have version 0 and the file does begin with a tag header.
        if (std::string(row.name) != "unreadable.mp3") tags.facts[row.name] = row.facts;
    }
    const CardCheckOutcome outcome = CheckCard(disk, "E:\\Music", BuiltInLimits(Player::CarStereo), &tags);
    std::map<std::string, std::string> found;
    // Keeps one problem per name, the last; that is enough because a row breaks at most one limit.
    for (const auto& problem : outcome.problems) found[problem.name] = problem.text;
    for (const auto& row : rows) {
        const auto problem = found.find(row.name);
        EXPECT_EQ(problem == found.end() ? "" : problem->second, row.text) << row.name;
    }
    EXPECT_TRUE(CheckCard(disk, "E:\\Music", PlayerLimits{}, &tags).problems.empty()) << "a player of no limits";
}

TEST_F(CardCheckTest, CountsAndTellsFolderByFolder) {
    WriteFile(Card() / "Music" / "B" / "x.mp3", 10);
    WriteFile(Card() / "Music" / "B" / "y.flac", 10);
    WriteFile(Card() / "Music" / "A" / "z.mp3", 10);
    WriteFile(Card() / "Music" / "A" / "._z.mp3", 10);
    WriteText(Card() / "Music" / "list.m3u8", "A/z.mp3\n");
    WriteFile(Card() / "outside.flac", 10);
    PlayerLimits limits;
    limits.songsPerFolder = 1;
    limits.formats = static_cast<std::uint32_t>(MusicFormat::Mp3);
    const CardCheckOutcome outcome = Check(limits);
    EXPECT_EQ(outcome.folders, 2);
    EXPECT_EQ(outcome.songs, 3) << "a macOS companion file is no song";
    // The companion file and the playlist; a playlist counts here as well as under playlists.
    // "outside.flac" lies above E:\Music and counts nowhere.
    EXPECT_EQ(outcome.otherFiles, 2);
    EXPECT_EQ(outcome.playlists, 1);
    EXPECT_EQ(FormatCardCheck(outcome, "Mine", nullptr),
              "Checked E:\\Music for \"Mine\" (FAT32):\n"
              "2 folders, 3 songs, 2 other files, 1 playlist among them.\n"
              "2 problems:\n"
              "\n"
              "E:\\Music\\B\n"
              "  holds 2 songs; the player plays at most 1 in a folder\n"
              "  y.flac: is FLAC, which the player does not play\n");
}

TEST_F(CardCheckTest, AFolderLeadingOffTheCardIsNotRead) {
#ifdef _WIN32
    GTEST_SKIP()
        << "symbolic links need a privilege the Windows tests do not have; the hold's own tests cover reparse points";
#endif
    // Followed through the link, this FLAC file would be counted as a song and told as a format
    // problem, so zero songs and one problem prove it was not read.
    WriteFile(dir.Path() / "elsewhere" / "a.flac", 10);
    fs::create_directory_symlink(dir.Path() / "elsewhere", Card() / "Music" / "link");
    PlayerLimits limits;
    limits.formats = static_cast<std::uint32_t>(MusicFormat::Mp3);
    const CardCheckOutcome outcome = Check(limits);
    EXPECT_EQ(outcome.songs, 0);
    ASSERT_EQ(outcome.problems.size(), 1u);
    EXPECT_EQ(outcome.problems[0].name, "link");
    EXPECT_EQ(outcome.problems[0].text, "leads off the card (a link or another disk); it was not read");
}

TEST_F(CardCheckTest, AMissingDestinationIsRefused) {
    // A missing folder is thrown, not told in the outcome's failure text, so callers must catch
    // it.
    EXPECT_THROW(CheckCard(disk, "E:\\Nothing", PlayerLimits{}), DestinationRefused);
}

// What the fill writes for a player is what the check finds that player plays.
TEST_F(CardCheckTest, ACardTheFillWroteForThePlayerHasNoProblem) {
    disk.fileSystem = "FAT32";
    for (int i = 0; i < 12; ++i) {
        // Each name runs to over 80 bytes and differs from the others only after the first 77. Cut
        // to 40 bytes they would all be the same, so the fill has to keep them apart. The accented
        // letter, small letters and space are also outside the Plain set.
        WriteFile(Music() / fs::u8path("Bj\xC3\xB6rk " + std::string(70, 'x') + std::to_string(i) + ".mp3"), 100, i);
    }
    WriteFile(Music() / "song.flac", 100, 20);
    WriteFile(Music() / "song.wma", 100, 21);
    view.options.player = static_cast<std::int32_t>(Player::Custom);
    view.options.songsPerFolder = 5;
    view.options.maxNameBytes = 40;
    view.options.nameCharacters = static_cast<std::int32_t>(NameCharacters::Plain);
    view.options.maxPlaylistEntries = 4;
    view.options.playlist = true;
    view.options.copiedFormats = kAllFormats;
    view.destination = "E:\\Music";
    const RunOutcome outcome = run.CopyAll();
    ASSERT_EQ(outcome.end, RunOutcome::End::Completed) << outcome.failure;
    // The limits come from the very options the run used, so a setting the fill ignored would turn
    // up as a problem.
    const CardCheckOutcome check = Check(LimitsOf(view.options));
    // Twelve MP3 files, one FLAC and one WMA: no shortened name replaced another.
    EXPECT_EQ(check.songs, 14);
    // 14 songs at no more than 4 entries a playlist need at least 4 playlists.
    EXPECT_GE(check.playlists, 4);
    EXPECT_EQ(FormatCardCheck(check, "Custom", nullptr).find("problem"), std::string::npos)
        << FormatCardCheck(check, "Custom", nullptr);
}

}  // namespace
}  // namespace velbrook
