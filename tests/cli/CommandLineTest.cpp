#include "command_line/CommandLine.h"

#include <gtest/gtest.h>

#include "command_line/JsonText.h"

namespace velbrook {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, FillTakesEveryFlag) {
    const CommandLine line = ParseCommandLine({"fill",         "--source",  "/music",      "--destination",
                                               "E:\\",         "--exclude", "*live*",      "--keep-old",
                                               "--then",       "suspend",   "--no-fresh",  "--ascii-names",
                                               "--per-folder", "100",       "--keep-free", "64",
                                               "--playlist",   "--seed",    "42",          "--json",
                                               "--save"});
    ASSERT_EQ(line.command, CommandLine::Command::Fill);
    const FillRequest& fill = line.fill;
    EXPECT_EQ(fill.source, "/music");
    EXPECT_EQ(fill.destination, "E:\\");
    EXPECT_EQ(fill.exclusions, "*live*");
    EXPECT_EQ(fill.deleteOld, false);
    EXPECT_EQ(fill.then, Finishing::Suspend);
    EXPECT_EQ(fill.seed, 42u);
    EXPECT_EQ(fill.output, Output::Json);
    EXPECT_TRUE(fill.save);
    const RunOptions options = WithFlags(kDefaultRunOptions, fill);
    EXPECT_FALSE(options.freshSongs);
    EXPECT_TRUE(options.safeNames) << "not given: as stored";
    EXPECT_TRUE(options.asciiNames);
    EXPECT_EQ(options.songsPerFolder, 100);
    EXPECT_EQ(options.keepFreeMB, 64);
    EXPECT_TRUE(options.playlist);
}

TEST(CommandLineTest, CommandsAndMistakes) {
    EXPECT_EQ(ParseCommandLine({}).command, CommandLine::Command::Window);
    EXPECT_EQ(ParseCommandLine({"-platform", "offscreen"}).command, CommandLine::Command::Window)
        << "Qt's own options go to the window";
    EXPECT_EQ(ParseCommandLine({"--help"}).command, CommandLine::Command::Help);
    EXPECT_TRUE(ParseCommandLine({"drives", "--json"}).json);
    EXPECT_EQ(ParseCommandLine({"fill"}).fill.then, Finishing::Nothing) << "no --then: nothing at the end";
    for (const Args& wrong : {Args{"fill", "--bogus"}, Args{"fill", "--source"}, Args{"fill", "--then", "sleep"},
                              Args{"fill", "--per-folder", "ten"}, Args{"fill", "--keep-free", "-1"},
                              Args{"fill", "--dry-run", "--save"}, Args{"drives", "--all"}}) {
        EXPECT_THROW(ParseCommandLine(wrong), UsageError) << wrong[1];
    }
}

TEST(JsonTextTest, BytesThatAreNotUtf8AreWrittenAsHexAndMarked) {
    bool lossy = false;
    EXPECT_EQ(JsonString("a\"b\\c\n\xC3\xA9", lossy), "\"a\\\"b\\\\c\\u000A\xC3\xA9\"");
    EXPECT_FALSE(lossy);
    EXPECT_EQ(JsonString("bad\xFF.mp3", lossy), "\"bad\\\\xFF.mp3\"");
    EXPECT_TRUE(lossy);
}

}  // namespace
}  // namespace velbrook
