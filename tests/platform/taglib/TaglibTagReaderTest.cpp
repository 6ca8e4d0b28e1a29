/*
 * Checks what is told about an MP3's ID3 tag: its version, the texts stored in a wide encoding
 * although Latin-1 would hold them, and the facts of its cover. PictureHeader is tried on
 * hand-written bytes, which needs no tools. The tag reader then reads songs that FFmpeg made and
 * mutagen gave pictures, so the tags come from independent writers. Those tests run shell commands
 * to build a file and then open it afresh for reading.
 */
#include "platform/taglib/TaglibTagReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/linux/LinuxByteFile.h"
#include "platform/taglib/PictureHeader.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using Kind = PictureFacts::Kind;

// Takes plain numbers so that a row can mix hex, decimal and character values; each has to be
// below 256 to survive the cast.
std::vector<std::byte> Bytes(std::initializer_list<unsigned> values) {
    std::vector<std::byte> bytes;
    for (const unsigned value : values) bytes.push_back(static_cast<std::byte>(value));
    return bytes;
}

// One header and what should be told about it. A width and height of 0 mean that no size was
// found.
struct HeaderRow {
    const char* name;
    std::vector<std::byte> bytes;
    Kind kind;
    std::int32_t width;
    std::int32_t height;
    bool progressive;
};

// A JPEG's segments before its frame header are stepped over by their lengths.
TEST(PictureHeaderTest, TellsKindSizeAndScanOrder) {
    // PNG stores width before height in four bytes each: 04 B0 is 1200 and 02 58 is 600. A JPEG
    // frame stores height first, in two bytes each: 01 F4 is 500 high and 01 2C is 300 wide. C0
    // marks a baseline frame and C2 a progressive one. A segment's length includes its own two
    // bytes, so length 4 leaves two bytes to step over and length 2 none.
    const std::vector<HeaderRow> rows = {
        {"png", Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0,    13,
                       'I',  'H', 'D', 'R', 0,    0,    0x04, 0xB0, 0, 0, 0x02, 0x58}),
         Kind::Png, 1200, 600, false},
        {"baseline jpeg", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xC0, 0, 11, 8, 0x01, 0xF4, 0x01, 0x2C}),
         Kind::Jpeg, 300, 500, false},
        {"progressive jpeg", Bytes({0xFF, 0xD8, 0xFF, 0xDB, 0, 2, 0xFF, 0xC2, 0, 11, 8, 0x03, 0x20, 0x03, 0x20}),
         Kind::Jpeg, 800, 800, true},
        {"jpeg cut short", Bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8}), Kind::Jpeg, 0, 0, false},
        {"gif", Bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}), Kind::Other, 0, 0, false},
        {"nothing", {}, Kind::Other, 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PictureFacts facts = PictureHeader(row.bytes);
        EXPECT_EQ(facts.kind, row.kind);
        // The JPEG cut short ends before its height, so the kind is known but the size stays 0.
        EXPECT_EQ(facts.width, row.width);
        EXPECT_EQ(facts.height, row.height);
        EXPECT_EQ(facts.progressive, row.progressive);
        // The byte count is that of the whole input, whatever the kind.
        EXPECT_EQ(facts.bytes, static_cast<std::int64_t>(row.bytes.size()));
    }
}

// Songs tagged by other programs: FFmpeg's ID3 writer, and mutagen for the pictures.
class TaglibTagReaderTest : public testing::Test {
protected:
    void SetUp() override {
        // One command asks for both tools. The interpreter is named by its full path because
        // AddPicture runs that same one.
        if (std::system("command -v ffmpeg > /dev/null && /usr/bin/python3 -c 'import mutagen' 2> /dev/null") != 0) {
            GTEST_SKIP() << "needs ffmpeg and python3-mutagen to tag the test songs";
        }
    }

    // A second of tone as an MP3, tagged by FFmpeg as ID3v2.`version` with `metadata` ("-metadata k=v ...").
    fs::path Song(const std::string& name, int version, const std::string& metadata) {
        const fs::path path = dir.Path() / name;
        // metadata enters the command unquoted so that it can hold several options; a value with
        // blanks would need quotes of its own.
        const std::string command = "ffmpeg -loglevel error -f lavfi -i sine=duration=1 -id3v2_version " +
                                    std::to_string(version) + " " + metadata + " '" + path.string() + "'";
        // An ASSERT would not compile here, as it returns without a value and this function
        // returns a path.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    // Adds a picture of those bytes to the song's tag, keeping its version.
    void AddPicture(const fs::path& song, const std::vector<std::byte>& picture, const char* mime, int type) {
        const fs::path bytes = dir.Path() / "picture.bin";
        // The length is passed along because the picture contains zero bytes, at which a plain C
        // string would end.
        test::WriteText(bytes, std::string(reinterpret_cast<const char*>(picture.data()), picture.size()));
        const std::string script = dir.Path() / "picture.py";
        // mutagen saves as ID3v2.4 unless told otherwise, so the tag's own minor version is handed
        // back to it. It also tells pictures apart by their description; using the type number
        // there keeps a second picture from replacing the first.
        test::WriteText(script,
                        "import sys\n"
                        "from mutagen.id3 import ID3, APIC\n"
                        "tag = ID3(sys.argv[1])\n"
                        "tag.add(APIC(encoding=0, mime=sys.argv[3], type=int(sys.argv[4]), desc=sys.argv[4],\n"
                        "             data=open(sys.argv[2], 'rb').read()))\n"
                        "tag.save(v2_version=tag.version[1])\n");
        const std::string command = "/usr/bin/python3 '" + script + "' '" + song.string() + "' '" + bytes.string() +
                                    "' " + mime + " " + std::to_string(type);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::optional<Mp3TagFacts> Read(const fs::path& path) {
        // Opened on each call, so a tag changed since the last one is seen.
        LinuxByteFile file(UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path.string(), false);
        return reader.ReadMp3Tag(file);
    }

    test::TempDir dir;
    TaglibTagReader reader;
};

TEST_F(TaglibTagReaderTest, TellsTheVersionAndTextsInUtf16ThatLatin1WouldHold) {
    // FFmpeg writes ID3v2.3 texts that are not ASCII in UTF-16, and ID3v2.4 texts in UTF-8.
    const auto v3 = Read(Song("v3.mp3", 3,
                              "-metadata title=Caf\xC3\xA9 -metadata artist=Plain"
                              " -metadata album=\xE6\x9D\xB1\xE4\xBA\xAC"));
    ASSERT_TRUE(v3);
    EXPECT_EQ(v3->version, 3);
    // é is U+00E9 and fits in one Latin-1 byte, whereas 東 is U+6771 and does not.
    EXPECT_EQ(v3->wideTextsThatFitLatin1, 1) << "Café fits Latin-1; Plain is Latin-1 already; 東京 does not fit";
    EXPECT_FALSE(v3->cover);
    const auto v4 = Read(Song("v4.mp3", 4, "-metadata title=Caf\xC3\xA9"));
    ASSERT_TRUE(v4);
    EXPECT_EQ(v4->version, 4);
    // UTF-8 counts as wide too. In version 4 FFmpeg writes even its plain ASCII encoder name that
    // way, while in version 3 that name is Latin-1 and is not counted.
    EXPECT_EQ(v4->wideTextsThatFitLatin1, 2) << "the title, and FFmpeg's own name as the encoder";
}

TEST_F(TaglibTagReaderTest, TakesTheFrontCoverElseTheFirstPicture) {
    // The pictures differ in kind and in width, 800 (03 20) against 100 (00 64), so the facts tell
    // which of them was chosen.
    const auto png = Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0,    13,
                            'I',  'H', 'D', 'R', 0,    0,    0x03, 0x20, 0, 0, 0x03, 0x20});
    const auto jpeg = Bytes({0xFF, 0xD8, 0xFF, 0xC2, 0, 11, 8, 0x00, 0x64, 0x00, 0x64});
    const fs::path song = Song("art.mp3", 3, "-metadata title=Art");
    AddPicture(song, png, "image/png", 4);  // the back cover
    auto facts = Read(song);
    ASSERT_TRUE(facts && facts->cover);
    EXPECT_EQ(facts->cover->kind, Kind::Png) << "the only picture";
    EXPECT_EQ(facts->cover->width, 800);
    // Added after the back cover, so being first in the tag is not what decides once a front cover
    // exists.
    AddPicture(song, jpeg, "image/jpeg", 3);  // the front cover
    facts = Read(song);
    ASSERT_TRUE(facts && facts->cover);
    EXPECT_EQ(facts->cover->kind, Kind::Jpeg) << "the front cover";
    EXPECT_TRUE(facts->cover->progressive);
    EXPECT_EQ(facts->cover->width, 100);
    EXPECT_EQ(facts->cover->bytes, static_cast<std::int64_t>(jpeg.size()));
}

TEST_F(TaglibTagReaderTest, ASongWithoutATagHasNone) {
    const fs::path song = dir.Path() / "plain.mp3";
    ASSERT_EQ(
        std::system(
            ("ffmpeg -loglevel error -f lavfi -i sine=duration=1 -id3v2_version 0 '" + song.string() + "'").c_str()),
        0);
    const auto facts = Read(song);
    // The song can be read, so there is a result; the missing tag shows as version 0 instead of as
    // an empty optional.
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->version, 0);
    EXPECT_FALSE(facts->cover);
}

}  // namespace
}  // namespace velbrook
