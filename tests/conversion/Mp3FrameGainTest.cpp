/*
 * Checks that the gain of an MP3 held in memory can be changed without harming its frames, and
 * that a refused change leaves no trace. The fixture makes a WAV tone in a temporary directory and
 * runs a shell command that turns it into song.mp3, whose bytes then go through GainStepsOf and
 * AddGainSteps. The layout test writes the changed bytes to a second file, so that outside
 * programs can compare it with the source. The refusal tests compare the vector with a copy taken
 * before the calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "conversion/ToneSongs.h"
#include "platform/common/Mp3FrameGain.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<unsigned char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
// another program opens the file.
void Write(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// LAME's header, found by its encoder's name, checks itself with CRC-16/ARC
// over the Info frame up to its last two bytes, which hold it.
bool LameHeaderChecks(const std::vector<unsigned char>& mp3) {
    std::size_t frame = 0;
    if (mp3[0] == 'I' && mp3[1] == 'D' && mp3[2] == '3') {
        // An ID3v2 size holds seven bits in each of its four bytes and leaves out the tag's own
        // ten-byte header: bytes 0, 0, 2, 1 mean 257, so the search for a frame starts at 267.
        frame = 10 + ((std::size_t{mp3[6]} << 21) | (std::size_t{mp3[7]} << 14) | (std::size_t{mp3[8]} << 7) | mp3[9]);
    }
    while (frame + 192 < mp3.size() && !(mp3[frame] == 0xFF && (mp3[frame + 1] & 0xE0) == 0xE0)) ++frame;
    const std::string head(mp3.begin() + static_cast<std::ptrdiff_t>(frame),
                           mp3.begin() + static_cast<std::ptrdiff_t>(frame + 200));
    std::size_t lame = head.find("LAME");
    // FFmpeg's libmp3lame files may carry "Lavc" in the place of LAME's own name; the fields after
    // it are at the same offsets.
    if (lame == std::string::npos) lame = head.find("Lavc");
    if (lame == std::string::npos) return false;
    // The stored CRC lies 34 bytes after the start of the encoder's name, high byte first. The sum
    // runs from the frame's sync byte up to it, so a change to any byte before it, the frame
    // header included, makes the check fail.
    const std::size_t crcAt = frame + lame + 34;
    std::uint16_t crc = 0;
    for (std::size_t i = frame; i < crcAt; ++i) {
        crc ^= mp3[i];
        // This is the reflected form of the CRC: the lowest bit goes out first, and the start
        // value is 0.
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc == ((mp3[crcAt] << 8) | mp3[crcAt + 1]);
}

struct LayoutRow {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // The shell's way from tone.wav to song.mp3.
    const char* encode;
    // Its LAME header checks (FFmpeg's own does not but for MPEG-1 stereo).
    bool lameHeader;
    // mp3check reads it (it knows no MPEG 2.5).
    bool checkable = true;
};

// A tone at -6 dB made into an MP3 by the encoder's own program.
class ToneMp3Test : public testing::Test {
protected:
    // A skip here keeps the test's body from running. The || stops at the first missing tool, so
    // `why` names that one.
    void SetUp() override {
        std::string why;
        if (!test::CanMakeSongs(why) || !test::CanCheckFrames(why)) GTEST_SKIP() << why;
        if (std::system("command -v lame > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "lame, which makes CRC frames, is missing";
    }
    // The command runs inside the temporary directory, so a row can name tone.wav and song.mp3
    // without a path. The parts are joined by &&, so a failed step stops the chain and shows in
    // the exit status.
    fs::path Make(const std::string& encode) {
        const fs::path wav = dir.Path() / "tone.wav";
        const std::string commands = "cd '" + dir.Path().string() +
                                     "' && ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=4 "
                                     "-af volume=-6dB -ac 2 tone.wav && " +
                                     encode + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(commands.c_str()), 0) << encode;
        return dir.Path() / "song.mp3";
    }
    // GoogleTest builds a new fixture for each test, so the fixed file names do not meet between
    // rows.
    TempDir dir;
};

class Mp3FrameGainTest : public ToneMp3Test, public testing::WithParamInterface<LayoutRow> {};

// Six dB up (four steps) on every layout players meet: each frame keeps its
// size, its CRC checks, LAME's header still checks, and the song is 6 dB louder.
TEST_P(Mp3FrameGainTest, FourStepsUpAreSixDecibelsAndKeepEveryFrameValid) {
    const LayoutRow& row = GetParam();
    const fs::path song = Make(row.encode);
    std::vector<unsigned char> mp3 = Bytes(song);
    // Pins the state of the source first; otherwise the same check after the change could not tell
    // a kept header from one that never checked.
    ASSERT_EQ(LameHeaderChecks(mp3), row.lameHeader) << "the source's own header";
    const GainSteps room = GainStepsOf(mp3);
    // Both directions need room, or AddGainSteps would refuse the four steps for a reason that has
    // nothing to do with the layout.
    ASSERT_GE(room.up, 4);
    ASSERT_GE(room.down, 4);
    AddGainSteps(mp3, 4);
    const fs::path leveled = dir.Path() / "leveled.mp3";
    Write(leveled, mp3);

    EXPECT_EQ(fs::file_size(leveled), fs::file_size(song));
    EXPECT_EQ(test::Mp3FrameBitrates(leveled), test::Mp3FrameBitrates(song));
    if (row.checkable) {
        // The source is checked as well, so that an encoder's own error is not blamed on the gain
        // change.
        EXPECT_EQ(test::FrameErrors(song), "") << "the source itself";
        EXPECT_EQ(test::FrameErrors(leveled), "");
    }
    // A header that checked still does; one that did not is left alone.
    EXPECT_EQ(LameHeaderChecks(mp3), row.lameHeader);
    EXPECT_NEAR(test::Probe(leveled).seconds, test::Probe(song).seconds, 1e-6) << "the gapless lengths";
    // One step of an MP3's global gain is a factor of 2^(1/4), about 1.5 dB, so four steps double
    // the amplitude: 6.02 dB, well within the tolerance.
    EXPECT_NEAR(test::Hear(leveled).lufs - test::Hear(song).lufs, 6.0, 0.15);
}

// The rows vary what moves the gain fields or guards them: MPEG version, channel count, frame CRCs
// (lame's -p), a tag before the first frame, and a variable bitrate without the Info frame.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Mp3FrameGainTest,
    testing::Values(
        LayoutRow{"Mpeg1JointStereo", "ffmpeg -loglevel error -i tone.wav -c:a libmp3lame -b:a 128k song.mp3", true},
        LayoutRow{"Mpeg1Mono", "ffmpeg -loglevel error -i tone.wav -ac 1 -c:a libmp3lame -b:a 96k song.mp3", false},
        LayoutRow{"Mpeg2Stereo", "ffmpeg -loglevel error -i tone.wav -ar 22050 -c:a libmp3lame -b:a 64k song.mp3",
                  false},
        LayoutRow{"Mpeg25Mono", "ffmpeg -loglevel error -i tone.wav -ar 11025 -ac 1 -c:a libmp3lame -b:a 24k song.mp3",
                  false, false},
        LayoutRow{"Mpeg1StereoWithCrc", "lame --quiet -p -m s -b 192 tone.wav song.mp3", true},
        LayoutRow{"Mpeg2JointStereoWithCrc", "lame --quiet -p -m j --resample 24 -b 64 tone.wav song.mp3", true},
        LayoutRow{"Mpeg1MonoWithCrcAndId3", "lame --quiet -p -m m --tt Tone --add-id3v2 tone.wav song.mp3", true},
        LayoutRow{"VariableBitrateWithoutInfoFrame",
                  "ffmpeg -loglevel error -i tone.wav -c:a libmp3lame -q:a 4 -write_xing 0 song.mp3", false}),
    [](const testing::TestParamInfo<LayoutRow>& row) { return std::string(row.param.name); });

struct UnknownRow {
    const char* name;
    // Takes the place of a layout row's `encode`, and so must leave its result in song.mp3 too.
    const char* make;
};

class Mp3UnknownLayoutTest : public ToneMp3Test, public testing::WithParamInterface<UnknownRow> {};

// What the code does not know, it leaves as it was.
TEST_P(Mp3UnknownLayoutTest, IsRefusedAndLeftAsItWas) {
    const fs::path song = Make(GetParam().make);
    const std::vector<unsigned char> before = Bytes(song);
    std::vector<unsigned char> mp3 = before;
    EXPECT_THROW(GainStepsOf(mp3), Mp3LayoutUnknown);
    EXPECT_THROW(AddGainSteps(mp3, 2), Mp3LayoutUnknown);
    // The vector is not restored between the two calls, so this one comparison covers both.
    EXPECT_EQ(mp3, before);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Mp3UnknownLayoutTest,
    testing::Values(
        UnknownRow{"LayerTwo", "ffmpeg -loglevel error -i tone.wav -c:a mp2 -f mp2 song.mp3"},
        UnknownRow{"JunkBetweenFrames",
                   "ffmpeg -loglevel error -i tone.wav -c:a libmp3lame -b:a 128k a.mp3 && "
                   "head -c 20000 a.mp3 > song.mp3 && head -c 300 /dev/urandom | tr '\\377' x "
                   ">> song.mp3 && tail -c +20001 a.mp3 >> song.mp3"},
        UnknownRow{"NotAnMp3", "head -c 5000 tone.wav > song.mp3"},
        UnknownRow{"TagLargerThanTheFile",
                   "printf 'ID3\\003\\000\\000\\177\\177\\177\\177' > song.mp3 && ffmpeg -loglevel error -i tone.wav "
                   "-c:a libmp3lame -f mp3 - >> song.mp3"}),
    [](const testing::TestParamInfo<UnknownRow>& row) { return std::string(row.param.name); });

// Steps that would take a granule's gain past 0 or 255 are refused whole.
TEST_F(ToneMp3Test, StepsPastTheGainsRangeChangeNothing) {
    const fs::path song = Make("ffmpeg -loglevel error -i tone.wav -c:a libmp3lame -b:a 128k song.mp3");
    const std::vector<unsigned char> before = Bytes(song);
    std::vector<unsigned char> mp3 = before;
    const GainSteps room = GainStepsOf(mp3);
    // One step past the reported room must fail in either direction, which ties GainStepsOf to the
    // limit that AddGainSteps enforces. With a room.down of 30, the second call asks for -31.
    EXPECT_THROW(AddGainSteps(mp3, room.up + 1), Mp3LayoutUnknown);
    EXPECT_THROW(AddGainSteps(mp3, -room.down - 1), Mp3LayoutUnknown);
    EXPECT_EQ(mp3, before);
}

}  // namespace
}  // namespace velbrook
