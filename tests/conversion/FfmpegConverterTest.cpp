#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "cards/TmpfsMount.h"
#include "conversion/ToneSongs.h"
#include "copy_engine/ConversionQueue.h"
#include "copy_engine/DryRun.h"
#include "copy_engine/RunOptions.h"
#include "platform/ffmpeg/FfmpegConverter.h"
#include "platform/ffmpeg/FfmpegTranscoder.h"
#include "support/FolderAsDrive.h"
#include "support/TempDir.h"

namespace velbrook::test {
namespace {

namespace fs = std::filesystem;
using Kind = ConversionFailed::Kind;

using test::FolderAsDrive;

class ConverterTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Skipping in SetUp also skips the test body, so a machine that can't make the songs
        // reports skipped tests, not failed ones.
        if (!CanMakeSongs(why)) GTEST_SKIP() << why;
    }
    // Calling it again with the same name writes to the same path, which is how a test changes a
    // song in place.
    fs::path Song(const std::string& name, const ToneSong& song = {}) {
        const fs::path path = dir.Path() / "music" / name;
        MakeSong(path, song);
        return path;
    }
    static std::string Text(const fs::path& path) { return path.string(); }
    // A conversion that must fail, and how.
    static ConversionFailed FailureOf(const fs::path& source, const ConversionSettings& settings = {}) {
        // Its own flag, never set: a static method can't reach the fixture's one.
        const std::atomic<bool> cancel{false};
        try {
            TranscodeToMp3(source.string(), source.string() + ".mp3", settings, 0, cancel);
        } catch (const ConversionFailed& failed) {
            return failed;
        }
        ADD_FAILURE() << source << " converted";
        // Reached only when nothing was thrown. No caller expects Stopped, so its own check on the
        // kind fails as well.
        return {Kind::Stopped, ""};
    }

    TempDir dir;
    // Passed by reference to running conversions. It stays false except in the test that stops a
    // conversion from a second thread, hence the atomic.
    std::atomic<bool> cancel{false};
};

struct FormatCase {
    const char* name;
    ToneSong song;
    const char* file;
    std::int32_t bitrate;
    int channels;  // of the MP3
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failing case would be printed
// as raw bytes.
void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.name; }

// Reuses the fixture's skip and song helpers; the parameter interface only adds GetParam.
class TranscodeTest : public ConverterTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(TranscodeTest, TheMp3HasTheSongsLengthTagsAndAConstantBitrate) {
    const FormatCase& format = GetParam();
    const fs::path source = Song(format.file, format.song);
    const fs::path mp3 = dir.Path() / "out.mp3";
    TranscodeToMp3(Text(source), Text(mp3), {format.bitrate, false, 1 << 30, {}}, 0, cancel);

    Probed probed = Probe(mp3);
    EXPECT_EQ(probed.codecs, std::vector<std::string>{"mp3"});
    EXPECT_EQ(probed.channels, std::vector<int>{format.channels});
    // The tolerance is relative: a 6 s song may be off by 0.06 s.
    EXPECT_NEAR(probed.seconds, format.song.seconds, format.song.seconds * 0.01);
    const std::map<std::string, std::string> tags = {{"title", "A Tone"}, {"artist", "Tester"}, {"album", "Tones"},
                                                     {"track", "7"},      {"date", "2024"},     {"genre", "Ambient"}};
    for (const auto& [key, value] : tags) EXPECT_EQ(probed.tags[key], value) << key;
    EXPECT_EQ(Id3Version(mp3), 3) << "car stereos read ID3v2.3 more often than v2.4";
    const std::vector<int> rates = Mp3FrameBitrates(mp3);
    // std::all_of is true for an empty range, so without this check a file in which no frame was
    // found would pass the bitrate test.
    ASSERT_GT(rates.size(), 100u);
    EXPECT_TRUE(std::all_of(rates.begin(), rates.end(), [&](int rate) { return rate == format.bitrate; }))
        << "a frame not at " << format.bitrate << " kbit/s";
}

// Each name becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores. The last number is the channel count expected in the MP3: one channel stays one,
// six become two.
INSTANTIATE_TEST_SUITE_P(
    Formats, TranscodeTest,
    testing::Values(
        FormatCase{"Flac", {.codec = "flac", .seconds = 6}, "a.flac", 192, 2},
        FormatCase{"OggVorbis", {.codec = "libvorbis", .sampleRate = 44100}, "a.ogg", 128, 2},
        FormatCase{"Opus", {.codec = "libopus"}, "a.opus", 256, 2},
        FormatCase{"Aac", {.codec = "aac", .sampleRate = 44100}, "a.m4a", 320, 2},
        FormatCase{"Alac", {.codec = "alac"}, "a.m4a", 192, 2},
        FormatCase{"MonoWavStaysMono", {.codec = "pcm_s16le", .channels = 1, .sampleRate = 22050}, "a.wav", 128, 1},
        FormatCase{"SixChannelsBecomeStereo", {.codec = "flac", .channels = 6}, "a.flac", 192, 2}),
    [](const testing::TestParamInfo<FormatCase>& format) { return format.param.name; });

TEST_F(ConverterTest, TheCodecIsProbedNotTakenFromTheName) {
    // Both files end in .m4a, so only a look inside can tell the lossless one from the lossy one.
    EXPECT_EQ(ProbeAudio(Text(Song("lossless.m4a", {.codec = "alac"}))).codec, "alac");
    EXPECT_EQ(ProbeAudio(Text(Song("lossy.m4a", {.codec = "aac"}))).codec, "aac");
    EXPECT_NEAR(ProbeAudio(Text(Song("long.flac", {.seconds = 9}))).seconds, 9, 0.05);
}

TEST_F(ConverterTest, TrackTagsAreReadFromEveryFormat) {
    struct Case {
        const char* file;
        ToneSong song;
        TrackTag expected;
    };
    // Expected values are disc first, then track. Of "3/12" only the part before the slash counts,
    // so track "3/12" with disc "2/2" gives {2, 3}. A missing number reads as 0.
    const Case cases[] = {
        {"a.mp3", {.codec = "libmp3lame", .track = "3/12", .disc = "2/2"}, {2, 3}},
        {"a.flac", {.codec = "flac", .track = "11"}, {0, 11}},
        {"a.ogg", {.codec = "libvorbis", .track = "4", .disc = "1"}, {1, 4}},
        {"a.m4a", {.codec = "aac", .track = "5/9"}, {0, 5}},
        {"a.wma", {.codec = "wmav2", .track = "6"}, {0, 6}},
        {"none.mp3", {.codec = "libmp3lame", .track = ""}, {0, 0}},
    };
    for (const auto& [file, song, expected] : cases) {
        const TrackTag tag = ReadTrackTag(Text(Song(file, song)));
        EXPECT_EQ(tag.disc, expected.disc) << file;
        EXPECT_EQ(tag.track, expected.track) << file;
    }
}

TEST_F(ConverterTest, CoverArtIsKeptOnlyWhenAskedFor) {
    const fs::path source = Song("art.flac", {.coverArt = true});
    // The two runs differ only in the second setting, so the extra mjpeg stream in art.mp3 can
    // come from nothing else.
    TranscodeToMp3(Text(source), Text(dir.Path() / "bare.mp3"), {192, false, 1 << 30, {}}, 0, cancel);
    TranscodeToMp3(Text(source), Text(dir.Path() / "art.mp3"), {192, true, 1 << 30, {}}, 0, cancel);
    EXPECT_EQ(Probe(dir.Path() / "bare.mp3").codecs, std::vector<std::string>{"mp3"});
    EXPECT_EQ(Probe(dir.Path() / "art.mp3").codecs, (std::vector<std::string>{"mp3", "mjpeg"}));
}

TEST_F(ConverterTest, ABrokenSongFailsWithTheDecodersReason) {
    const fs::path truncated = Song("truncated.flac", {.seconds = 10});
    // Cuts by bytes, with no regard for frames, so that the decoder itself meets a damaged frame.
    fs::resize_file(truncated, fs::file_size(truncated) * 6 / 10);
    const ConversionFailed cutInAFrame = FailureOf(truncated);
    EXPECT_EQ(cutInAFrame.kind, Kind::Undecodable);
    EXPECT_NE(std::string(cutInAFrame.what()).find("corrupt at 5 s"), std::string::npos) << cutInAFrame.what();
    // Cut where a frame begins: every frame decodes, and the song ends before its header says.
    const fs::path shortFlac = Song("short.flac", {.seconds = 10});
    const std::string flac = ReadText(shortFlac);
    // Walks back from the middle to the bytes FF F8 that open a FLAC frame. Starting at half the
    // size keeps the read of the following byte inside the string.
    std::size_t frame = flac.size() / 2;
    while (frame > 0 && !(flac[frame] == '\xFF' && flac[frame + 1] == '\xF8')) --frame;
    fs::resize_file(shortFlac, frame);
    const ConversionFailed cut = FailureOf(shortFlac);
    EXPECT_EQ(cut.kind, Kind::Undecodable);
    EXPECT_NE(std::string(cut.what()).find("truncated: it ends at "), std::string::npos) << cut.what();

    const fs::path noise = dir.Path() / "noise.flac";
    WriteFile(noise, 200'000, 7);
    EXPECT_EQ(FailureOf(noise).kind, Kind::Undecodable) << "no FLAC, whatever its name says";
    const fs::path empty = dir.Path() / "empty.ogg";
    WriteFile(empty, 0);
    EXPECT_EQ(FailureOf(empty).kind, Kind::Undecodable);
    // A missing file must be told apart from one that opens but holds no song.
    EXPECT_EQ(FailureOf(dir.Path() / "gone.flac").kind, Kind::SourceUnreadable);
}

class CachedConverterTest : public ConverterTest {
protected:
    fs::path Cache() const { return dir.Path() / "cache"; }
    // Throws ConversionFailed when the conversion fails. The returned song holds a lease on its
    // cache file, so a caller that drops the result leaves the file open to eviction.
    ConvertedSong Convert(const std::string& text, const ConversionSettings& settings = {}) {
        return converter.Prepare(text, settings, {})->Run(cancel);
    }
    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> names;
        // A cache folder that doesn't exist yet counts as empty; iterating over it would throw.
        if (!fs::exists(Cache())) return names;
        for (const auto& entry : fs::directory_iterator(Cache())) names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting lets tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    FolderAsDrive drive{dir.Path()};
    FfmpegConverter converter{drive, (dir.Path() / "cache").string()};
};

TEST_F(CachedConverterTest, ASecondConversionIsTakenFromTheCacheUntilTheSongChanges) {
    Song("a.flac");
    const std::string text = "Z:\\music\\a.flac";
    EXPECT_FALSE(converter.Cached(text, {}));
    const ConvertedSong first = Convert(text);
    ASSERT_TRUE(first.path.starts_with("Z:\\cache\\")) << first.path;
    const fs::path kept = *drive.ToHost(first.path);
    EXPECT_EQ(first.bytes, static_cast<std::int64_t>(fs::file_size(kept)));
    // Marked, so that a second conversion would show.
    WriteText(kept, "kept");
    EXPECT_EQ(Convert(text).path, first.path);
    EXPECT_EQ(ReadText(kept), "kept") << "converted again";
    // Four bytes is the length of "kept": the size reported is that of the file as it now stands.
    EXPECT_EQ(converter.Cached(text, {})->bytes, 4);

    EXPECT_NE(Convert(text, {320, false, 1 << 30, {}}).path, first.path) << "another bitrate is another file";
    Song("a.flac", {.seconds = 4});
    EXPECT_FALSE(converter.Cached(text, {})) << "the song changed";
    const ConvertedSong again = Convert(text);
    // More than the marker's four bytes, so this is a new conversion and not the marked file.
    EXPECT_GT(again.bytes, 4);
}

// A copied MP3's cover is fitted once: the next fill (a converter of its own)
// takes it from the cache, for every song that shares it; other limits fit it anew.
TEST_F(CachedConverterTest, ACoverFittedForACopyIsKeptForTheNextFill) {
    // Random noise compresses badly, which makes a large cover that has to be fitted.
    const fs::path png = dir.Path() / "cover.png";
    const std::string noise =
        "ffmpeg -loglevel error -y -f lavfi -i 'nullsrc=s=800x800,geq=random(1)*255:128:128' "
        "-frames:v 1 '" +
        png.string() + "'";
    ASSERT_EQ(std::system(noise.c_str()), 0);
    Song("a.mp3", {.codec = "libmp3lame", .cover = png.string()});
    // Another title but the same picture: a hit for this song shows that the kept cover isn't tied
    // to one song.
    Song("b.mp3", {.codec = "libmp3lame", .title = "Another", .cover = png.string()});
    const ConversionSettings settings{192, true, 1 << 30, {500, 200}};
    const auto first = converter.PreparePlayerTag("Z:\\music\\a.mp3", settings)->Run();
    ASSERT_TRUE(first && first->bytes.size() > 1000);
    const std::vector<std::string> kept = CacheFiles();
    ASSERT_EQ(kept.size(), 1u) << "the fitted cover";
    // Marked, so that fitting it again would show.
    WriteText(Cache() / kept[0], "the kept cover");

    // A new converter on the same folder, so whatever it finds must come from the disk and not
    // from the first one's memory.
    FfmpegConverter nextFill{drive, Cache().string()};
    for (const char* song : {"Z:\\music\\a.mp3", "Z:\\music\\b.mp3"}) {
        const auto tag = nextFill.PreparePlayerTag(song, settings)->Run();
        ASSERT_TRUE(tag);
        EXPECT_NE(tag->bytes.find("the kept cover"), std::string::npos) << song;
    }
    // Only the first cover limit differs, 300 instead of 500, and that must be enough to miss the
    // kept cover.
    const auto smaller = nextFill.PreparePlayerTag("Z:\\music\\a.mp3", {192, true, 1 << 30, {300, 200}})->Run();
    ASSERT_TRUE(smaller);
    EXPECT_EQ(smaller->bytes.find("the kept cover"), std::string::npos);
    // The newly fitted cover is stored beside the old one and doesn't replace it.
    EXPECT_EQ(CacheFiles().size(), 2u);
}

TEST_F(CachedConverterTest, TheOldestFilesNotInUseAreEvictedBeyondTheLimit) {
    for (const char* name : {"a.flac", "b.flac", "c.flac", "d.flac"}) Song(name);
    const ConvertedSong a = Convert("Z:\\music\\a.flac");
    // Room for three and a half.
    const ConversionSettings small{192, false, a.bytes * 7 / 2, {}};
    const std::string aPath = *drive.ToHost(a.path);
    // Makes this the oldest file by far, so that only the lease held by the variable a can save
    // it.
    fs::last_write_time(aPath, fs::file_time_type::clock::now() - std::chrono::hours(2));
    ConvertedSong b = Convert("Z:\\music\\b.flac", small);
    ConvertedSong c = Convert("Z:\\music\\c.flac", small);
    EXPECT_TRUE(fs::exists(aPath)) << "in use by the run that converted it";
    EXPECT_EQ(CacheFiles().size(), 3u);

    const std::string bPath = *drive.ToHost(b.path);
    fs::last_write_time(bPath, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Assigning an empty song gives up the lease. Now b and c may both go, and b is the older by
    // its time set back one hour.
    b = {};
    c = {};
    Convert("Z:\\music\\d.flac", small);
    EXPECT_TRUE(fs::exists(aPath)) << "still leased";
    EXPECT_FALSE(fs::exists(bPath)) << "the oldest one not in use";
    EXPECT_EQ(CacheFiles().size(), 3u);
}

// A full disk under the cache costs the song while the cache can free room
// for the next; once it can free nothing, the disk is full for the run.
TEST_F(CachedConverterTest, AFullDiskUnderTheCacheEndsInDiskFullOnceNothingCanGo) {
    Song("small.flac", {.seconds = 1});
    Song("long.flac", {.seconds = 30});
    // 96 << 10 is 98,304 bytes. One second of MP3 fits even at 320 kbit/s, which takes 40,000
    // bytes; thirty seconds don't even at 128 kbit/s, which takes 480,000.
    TmpfsMount disk(Cache().string(), 96 << 10);
    VELBROOK_REQUIRE_MOUNT(disk);
    ConvertedSong small = Convert("Z:\\music\\small.flac");
    // Drops the lease, so the small song is something the cache can free in the first of the two
    // attempts below.
    small = {};
    const auto kindOf = [&](const std::string& text) {
        try {
            Convert(text);
        } catch (const ConversionFailed& failed) {
            return failed.kind;
        }
        ADD_FAILURE() << text << " fit on a disk of 96 KiB";
        return Kind::Stopped;
    };
    // The order matters: this attempt uses up the only file that could go, so the same song then
    // fails with the other kind.
    EXPECT_EQ(kindOf("Z:\\music\\long.flac"), Kind::NoRoom) << "the kept song went to make room";
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    EXPECT_EQ(kindOf("Z:\\music\\long.flac"), Kind::DiskFull);
}

// Stop while the queue's workers convert: every worker ends, and no scratch file stays.
TEST_F(CachedConverterTest, StopWhileTheQueueConvertsLeavesNoScratchFileAndEndsEveryWorker) {
    for (int i = 0; i < 3; ++i) Song("long " + std::to_string(i) + ".flac", {.seconds = 600});
    {
        // The inner block destroys the queue before the cache folder is read, so the final check
        // sees what remains after its workers have ended.
        ConversionQueue queue([this](const std::string& source) { return converter.Prepare(source, {}, {}); }, 2);
        for (int i = 0; i < 3; ++i) queue.Ask("Z:\\music\\long " + std::to_string(i) + ".flac");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The callback answers false at once. The stop comes back as a value inside the variant,
        // not as an exception.
        const auto result = queue.Take("Z:\\music\\long 0.flac", [] { return false; });
        ASSERT_TRUE(std::holds_alternative<ConversionFailed>(result));
        EXPECT_EQ(std::get<ConversionFailed>(result).kind, Kind::Stopped);
    }
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
}

TEST_F(CachedConverterTest, AStoppedConversionLeavesNothing) {
    Song("long.flac", {.seconds = 600});
    auto job = converter.Prepare("Z:\\music\\long.flac", {}, {});
    // The jthread joins when it goes out of scope, so it can't outlive the flag it sets, even if
    // Run returns early.
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    try {
        job->Run(cancel);
        ADD_FAILURE() << "ten minutes converted in a tenth of a second";
    } catch (const ConversionFailed& failed) {
        EXPECT_EQ(failed.kind, Kind::Stopped);
    }
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
}

TEST_F(CachedConverterTest, TheDryRunsEstimateIsWithinThreePercentForEveryBitrate) {
    Song("a.flac", {.seconds = 20});
    for (const std::int32_t bitrate : kBitrates) {
        // Each bitrate has its own cache file, so every round measures a fresh conversion. At 192
        // kbit/s, 20 s of audio come to about 480,000 bytes, which leaves the estimate some 14,400
        // either way.
        const ConvertedSong song = Convert("Z:\\music\\a.flac", {bitrate, false, 1 << 30, {}});
        const std::int64_t estimate = EstimatedMp3Bytes(converter.Seconds("Z:\\music\\a.flac"), bitrate);
        EXPECT_NEAR(static_cast<double>(estimate), static_cast<double>(song.bytes), song.bytes * 0.03) << bitrate;
    }
}

}  // namespace
}  // namespace velbrook::test
