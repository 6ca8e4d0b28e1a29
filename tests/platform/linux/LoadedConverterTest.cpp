#include "platform/linux/LoadedConverter.h"

#include <gtest/gtest.h>
#include <link.h>

#include <string>

#include "support/TempDir.h"
#include "support/TestHost.h"

namespace velbrook {
namespace {

// Whether a library whose file name holds `name` is mapped into this process.
bool Mapped(const std::string& name) {
    struct Look {
        const std::string& name;
        bool found = false;
    } look{name};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* seen = static_cast<Look*>(data);
            if (info->dlpi_name && std::string(info->dlpi_name).find(seen->name) != std::string::npos) {
                seen->found = true;
            }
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
    ASSERT_FALSE(Mapped("libavcodec")) << "this test's own program links FFmpeg";
    EXPECT_FALSE(Mapped("velbrook-ffmpeg")) << "made, not loaded";
    try {
        converter.Codec(test::TextOf(dir / "not a song.flac"));
        ADD_FAILURE() << "a text file was read as a song";
    } catch (const ConversionFailed& failed) {
        EXPECT_EQ(failed.kind, ConversionFailed::Kind::Undecodable) << failed.what();
    }
    EXPECT_TRUE(Mapped("velbrook-ffmpeg"));
    EXPECT_TRUE(Mapped("libavcodec"));
}

TEST(LoadedConverterTest, AMissingModuleRefusesEachSongWithItsReason) {
    test::TestHost host;
    test::TempDir dir;
    LoadedConverter converter((dir / "no-such-module.so"), *host.drives, (dir / "cache"));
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
