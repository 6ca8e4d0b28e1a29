/*
 * Checks when the converter module, and FFmpeg with it, enters the process: at the first call that
 * needs it, not when the converter is made. The loader's own list of shared objects tells what is
 * mapped. The first test needs a process that has not loaded the module yet, so it has to stay
 * ahead of tests that use it. The others cover work that a kept copy makes unnecessary and the
 * refusal when no module can be loaded.
 */
#include "platform/linux/LoadedConverter.h"

#include <gtest/gtest.h>
#include <link.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "support/TempDir.h"
#include "support/TestHost.h"

namespace velbrook {
namespace {

// Whether a library whose file name holds `name` is mapped into this process.
bool Mapped(const std::string& name) {
    // Carries the name in and the answer out through the void pointer, as a callback for this C
    // function cannot capture variables.
    struct Look {
        const std::string& name;
        bool found = false;
    } look{name};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* seen = static_cast<Look*>(data);
            // The whole path reported by the loader is searched, so a part of it is enough:
            // libavcodec matches whatever version follows.
            if (info->dlpi_name && std::string(info->dlpi_name).find(seen->name) != std::string::npos) {
                seen->found = true;
            }
            // Zero asks for the next object; another value would end the walk.
            return 0;
        },
        &look);
    return look.found;
}

TEST(LoadedConverterTest, FfmpegIsMappedOnlyAtTheFirstCall) {
    test::TestHost host;
    test::TempDir dir;
    test::WriteText(dir.Path() / "not a song.flac", "words, no audio\n");
    LoadedConverter converter(VELBROOK_CONVERTER_MODULE, *host.drives, (dir / "cache"));
    // If FFmpeg were linked into the program, the later check for libavcodec would pass without
    // the module having been loaded.
    ASSERT_FALSE(Mapped("libavcodec")) << "this test's own program links FFmpeg";
    EXPECT_FALSE(Mapped("velbrook-ffmpeg")) << "made, not loaded";
    try {
        // The call is meant to fail, but the module has to be loaded before the file can be
        // judged, and the checks at the end look for exactly that.
        converter.Codec(test::TextOf(dir / "not a song.flac"));
        ADD_FAILURE() << "a text file was read as a song";
    } catch (const ConversionFailed& failed) {
        EXPECT_EQ(failed.kind, ConversionFailed::Kind::Undecodable) << failed.what();
    }
    EXPECT_TRUE(Mapped("velbrook-ffmpeg"));
    EXPECT_TRUE(Mapped("libavcodec"));
}

// A fill that finds its song measured and its leveled copy kept needs no
// module: here the second converter has none, and still takes the copy.
TEST(LoadedConverterTest, ALeveledCopyKeptFromAnEarlierFillNeedsNoModule) {
    test::TestHost host;
    test::TempDir dir;
    const std::string song = (dir.Path() / "tone.mp3").string();
    ASSERT_EQ(
        std::system(("ffmpeg -loglevel error -f lavfi -i sine=duration=3 -c:a libmp3lame '" + song + "'").c_str()), 0);
    const std::string text = test::TextOf(dir / "tone.mp3");
    ConversionSettings settings;
    settings.level = true;
    settings.levelToLufs = -14;
    std::atomic<bool> cancel{false};
    LoadedConverter loaded(VELBROOK_CONVERTER_MODULE, *host.drives, (dir / "cache"));
    const ConvertedSong first = loaded.PrepareLeveledCopy(text, settings, {})->Run(cancel);
    // A path other than the song's shows that a copy was made. With no gain needed there would be
    // no copy for the second converter to find.
    ASSERT_NE(first.path, text) << "FFmpeg's sine needs a gain";
    ASSERT_TRUE(first.level);

    // Shares just the cache folder with the first converter, and its module path leads nowhere, so
    // the result below must come from the cache.
    LoadedConverter without((dir / "no-such-module.so"), *host.drives, (dir / "cache"));
    const ConvertedSong again = without.PrepareLeveledCopy(text, settings, {})->Run(cancel);
    EXPECT_EQ(again.path, first.path);
    ASSERT_TRUE(again.level);
    EXPECT_EQ(again.level->gainDb, first.level->gainDb);
    EXPECT_EQ(again.level->song.lufs, first.level->song.lufs);
    // The kept copy was leveled to -14, so it does not serve for -23. The refusal comes from
    // PrepareLeveledCopy itself, before anything is run.
    settings.levelToLufs = -23;
    EXPECT_THROW(without.PrepareLeveledCopy(text, settings, {}), ConversionFailed)
        << "a copy never made needs the module";
}

TEST(LoadedConverterTest, AMissingModuleRefusesEachSongWithItsReason) {
    test::TestHost host;
    test::TempDir dir;
    LoadedConverter converter((dir / "no-such-module.so"), *host.drives, (dir / "cache"));
    // The second call shows that the reason is given again and not just on the first failed load.
    // a.mp3 does not exist either, but the module's absence is what gets reported.
    for (int call = 0; call < 2; ++call) {
        try {
            converter.Track(test::TextOf(dir / "a.mp3"));
            ADD_FAILURE() << "no module, yet a tag was read";
        } catch (const ConversionFailed& failed) {
            EXPECT_EQ(failed.kind, ConversionFailed::Kind::Undecodable);
            EXPECT_TRUE(std::string(failed.what()).starts_with("the converter cannot be loaded: ")) << failed.what();
        }
    }
}

TEST(LoadedConverterTest, TheModuleIsLookedForBesideTheProgramOnly) {
    // This test's program lies in tests/, where no lib/velbrook sits beside it.
    EXPECT_EQ(LoadedConverter::FindModule(), std::nullopt);
}

}  // namespace
}  // namespace velbrook
