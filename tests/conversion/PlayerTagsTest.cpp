/*
 * Checks the cover art and the ID3 tags that end up in converted MP3s. One test gives pictures of
 * several kinds straight to FitCoverArt. The other makes a tagged song in each source format, runs
 * it through TranscodeToMp3 and reads the result back with ReadId3. Both take their pictures from
 * the fixture's noise helpers, and a test is skipped when a program it needs is missing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "conversion/ToneSongs.h"
#include "platform/ffmpeg/CoverArt.h"
#include "platform/ffmpeg/FfmpegTranscoder.h"
#include "support/TempDir.h"

namespace velbrook::test {
namespace {

namespace fs = std::filesystem;

// Tags and cover art as players read them, checked with tools other than the
// ones that wrote them: mutagen for the tags, ffprobe and the JPEG's own
// markers for the pictures.
class PlayerTagsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!CanMakeSongs(why) || !CanReadTags(why)) GTEST_SKIP() << why;
        if (std::system("command -v cjpeg > /dev/null") != 0) {
            GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs), which makes a progressive JPEG, is not installed";
        }
    }

    // A picture of noise, which compresses badly, made by FFmpeg as PNG or JPEG.
    fs::path Noise(const std::string& name, int width, int height) {
        // The name's extension picks the format FFmpeg writes. Only the brightness is random; both
        // colour planes stay at the neutral 128. The source never ends, so -frames:v 1 is what
        // stops it.
        const fs::path path = dir.Path() / name;
        Run("ffmpeg -loglevel error -y -f lavfi -i 'nullsrc=s=" + std::to_string(width) + "x" + std::to_string(height) +
            ",geq=random(1)*255:128:128' -frames:v 1 -q:v 2 '" + path.string() + "'");
        return path;
    }
    fs::path Progressive(const std::string& name, int side) {
        // cjpeg cannot read every format, so the noise goes through a PPM: "cover.jpg" is made
        // from "cover.jpg.ppm".
        const fs::path ppm = Noise(name + ".ppm", side, side);
        const fs::path path = dir.Path() / name;
        Run("cjpeg -progressive -quality 90 '" + ppm.string() + "' > '" + path.string() + "'");
        return path;
    }
    // ASSERT_EQ needs a function that returns void. A failure leaves only Run; its caller goes on.
    static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    // The picture's width, height and scan order, as ffprobe and its markers tell them.
    static std::string Pixels(const std::string& jpeg, const fs::path& scratch) {
        WriteText(scratch, jpeg);
        const Probed probed = Probe(scratch);
        if (probed.codecs != std::vector<std::string>{"mjpeg"}) return "not a JPEG";
        // FF C2 is the marker that starts a progressive frame. Within the compressed data an FF
        // byte is followed by 00 or a restart marker, so the pair does not turn up there by
        // chance. A JPEG without it is reported as baseline.
        const bool progressive = jpeg.find("\xFF\xC2") != std::string::npos;
        return std::to_string(Width(scratch)) + (progressive ? " progressive" : " baseline");
    }
    static int Width(const fs::path& picture) {
        const std::string command =
            "ffprobe -v error -show_entries stream=width -of csv=p=0 '" + picture.string() + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
        int width = 0;
        // Gives 0 when ffprobe prints no number.
        return std::fscanf(pipe.get(), "%d", &width) == 1 ? width : 0;
    }

    TempDir dir;
    std::atomic<bool> cancel{false};
};

TEST_F(PlayerTagsTest, CoverArtBecomesABaselineJpegWithinTheLimits) {
    const std::string smallJpeg = ReadText(Noise("small.jpg", 300, 300));
    const std::string bigPng = ReadText(Noise("big.png", 1400, 1000));
    const std::string progressive = ReadText(Progressive("progressive.jpg", 400));
    struct Row {
        const char* name;
        std::string picture;
        ArtLimits limits;
        std::string expected;  // the width and scan order; empty for no picture
    };
    // The limits are the longest side in pixels and the size in kilobytes of 1000 bytes, so {500,
    // 200} allows 200000 bytes. The GIF gives its length of 10 because it holds zero bytes, at
    // which a plain literal would end.
    const Row rows[] = {
        {"a fitting baseline JPEG", smallJpeg, {500, 200}, "300 baseline"},
        {"a large PNG, scaled to the side", bigPng, {500, 200}, "500 baseline"},
        {"a progressive JPEG, never enlarged", progressive, {500, 200}, "400 baseline"},
        {"a fitting JPEG past the kilobytes", smallJpeg, {500, 20}, ""},
        {"no side, no art", bigPng, {0, 200}, ""},
        {"not a picture", std::string(5000, 'x'), {500, 200}, ""},
        {"a GIF", std::string("GIF89a\x01\x00\x01\x00", 10), {500, 200}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string fitted = FitCoverArt(row.picture, row.limits);
        // This row is found by its name, so the two strings must change together. It has to come
        // before the test for an empty `expected`, which would take it for a row without a
        // picture. The width is left open; only the size and the scan order are fixed.
        if (std::string(row.name) == "a fitting JPEG past the kilobytes") {
            ASSERT_FALSE(fitted.empty());
            EXPECT_LE(fitted.size(), 20u * 1000);
            EXPECT_TRUE(Pixels(fitted, dir.Path() / "out.jpg").ends_with(" baseline"));
            continue;
        }
        if (row.expected.empty()) {
            EXPECT_TRUE(fitted.empty());
            continue;
        }
        EXPECT_EQ(Pixels(fitted, dir.Path() / "out.jpg"), row.expected);
        EXPECT_LE(fitted.size(), static_cast<std::size_t>(row.limits.kb) * 1000);
    }
    EXPECT_EQ(FitCoverArt(smallJpeg, {500, 200}), smallJpeg) << "a JPEG that fits keeps its bytes";
}

struct SourceRow {
    const char* name;
    const char* file;
    ToneSong song;
    // Whether a progressive cover is put into the source; without one, the MP3 must have no APIC
    // frame.
    bool cover;
};

// GoogleTest finds this by argument lookup and prints the row's name in its messages instead of
// the struct's raw bytes.
void PrintTo(const SourceRow& row, std::ostream* out) { *out << row.name; }

class ConvertedTagsTest : public PlayerTagsTest, public testing::WithParamInterface<SourceRow> {};

constexpr const char* kTags =
    "-metadata artist='Bj\xC3\xB6rk' -metadata album_artist=Various -metadata album=Tones -metadata track=3/12 "
    "-metadata disc=1/2 -metadata date=2001-05-03 -metadata genre=Ambient -metadata composer=Grieg";

TEST_P(ConvertedTagsTest, EveryTagIsCarriedAsID3v23InLatin1WhereItFits) {
    const SourceRow& row = GetParam();
    ToneSong song = row.song;
    // The snowman has no Latin-1 code, so the title must be written as UTF-16, while the artist's
    // ö has one and stays Latin-1.
    song.title = "Snow \xE2\x98\x83";
    // These come later on the command line than MakeSong's own tags and replace those of the same
    // name, such as the artist "Tester" and the date 2024.
    song.extra = kTags;
    // At 900 pixels and progressive, the cover breaks two rules at once: it must come out both
    // scaled to 500 and baseline.
    if (row.cover) song.cover = Progressive("cover.jpg", 900).string();
    const fs::path source = dir.Path() / row.file;
    MakeSong(source, song);
    const fs::path mp3 = dir.Path() / "out.mp3";
    TranscodeToMp3(source.string(), mp3.string(), {192, true, 1 << 30, {500, 200}}, 0, cancel);

    std::map<std::string, std::string> tags = ReadId3(mp3);
    // ID3v2.3 keeps the year in TYER on its own, so of 2001-05-03 only 2001 is expected there.
    const std::map<std::string, std::string> expected = {
        {"TIT2", "utf16:Snow \xE2\x98\x83"},
        {"TPE1", "latin1:Bj\xC3\xB6rk"},
        {"TPE2", "latin1:Various"},
        {"TALB", "latin1:Tones"},
        {"TRCK", "latin1:3/12"},
        {"TPOS", "latin1:1/2"},
        {"TYER", "latin1:2001"},
        {"TCON", "latin1:Ambient"},
        {"TCOM", "latin1:Grieg"},
    };
    EXPECT_EQ(tags["version"], "2.3");
    // The lookup adds an empty text for a missing frame, so that shows as an ordinary mismatch and
    // the loop goes on.
    for (const auto& [frame, text] : expected) EXPECT_EQ(tags[frame], text) << frame;
    if (row.cover) {
        const std::string& art = tags["APIC"];
        EXPECT_TRUE(art.starts_with("image/jpeg:3::")) << art;
        EXPECT_TRUE(art.ends_with(":500x500:baseline")) << art;
        // "image/jpeg:3::" is 14 characters long, so the byte count starts there, and stoul stops
        // at the next colon: "image/jpeg:3::150000:500x500:baseline" gives 150000. Picture type 3
        // is the front cover.
        EXPECT_LE(std::stoul(art.substr(14)), 200u * 1000) << art;
    } else {
        EXPECT_FALSE(tags.contains("APIC"));
    }
    EXPECT_NEAR(Probe(mp3).seconds, song.seconds, 0.1) << "the player finds the audio after the tag";
}

// Each row sets the codec alone, so length, channels and sample rate are ToneSong's defaults.
INSTANTIATE_TEST_SUITE_P(Sources, ConvertedTagsTest,
                         testing::Values(SourceRow{"Flac", "a.flac", {.codec = "flac"}, true},
                                         SourceRow{"Opus", "a.opus", {.codec = "libopus"}, false},
                                         SourceRow{"Alac", "a.m4a", {.codec = "alac"}, true},
                                         SourceRow{"Aac", "b.m4a", {.codec = "aac"}, true}),
                         [](const testing::TestParamInfo<SourceRow>& row) { return row.param.name; });

}  // namespace
}  // namespace velbrook::test
