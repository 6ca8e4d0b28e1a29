/*
 * Feeds argument lists, without a program name, to ParseCommandLine and checks the command chosen,
 * the request filled in and the UsageError raised for bad input. Run options take two steps: the
 * parser records what was named in a FillRequest, then WithFlags lays that over a RunOptions and
 * returns the result, so unnamed options keep the base value. JsonString is tested by itself at
 * the end. The tests share no state and can run in any order.
 */
#include "command_line/CommandLine.h"

#include <gtest/gtest.h>

#include "command_line/JsonText.h"
#include "copy_engine/PlayerProfile.h"
#include "settings/OptionTable.h"

namespace velbrook {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, FillTakesEveryFlag) {
    // A value is the word after its flag. --playlist directly before --seed also shows that an
    // on/off flag does not swallow the next word.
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
    // --keep-old is the negative form of this field, so naming it stores false.
    EXPECT_EQ(fill.deleteOld, false);
    EXPECT_EQ(fill.then, FinishingAction::Suspend);
    EXPECT_EQ(fill.seed, 42u);
    EXPECT_TRUE(fill.output.json);
    EXPECT_FALSE(fill.output.quiet);
    EXPECT_TRUE(fill.save);
    const RunOptions options = WithFlags(DefaultRunOptions(), fill);
    EXPECT_FALSE(options.freshSongs);
    // This holds only while DefaultRunOptions has safeNames on, because no flag here touches it.
    EXPECT_TRUE(options.safeNames) << "not given: as stored";
    EXPECT_TRUE(options.asciiNames);
    EXPECT_EQ(options.songsPerFolder, 100);
    EXPECT_EQ(options.keepFreeMB, 64);
    EXPECT_TRUE(options.playlist);
}

TEST(CommandLineTest, CommandsAndMistakes) {
    using Command = CommandLine::Command;
    // An empty list opens the window, and a help flag wins over running the command even after
    // other flags. A bare "fill" parses too, so a missing source or destination is not a usage
    // error at this stage.
    const struct {
        Args arguments;
        Command command;
    } commands[] = {
        {{}, Command::Window},
        {{"-platform", "offscreen"}, Command::Window},  // Qt's own options go to the window
        {{"--help"}, Command::Help},
        {{"-h"}, Command::Help},
        {{"--version"}, Command::Version},
        {{"-V"}, Command::Version},
        {{"fill", "--help"}, Command::FillHelp},
        {{"fill", "--source", "/music", "-h"}, Command::FillHelp},
        {{"fill"}, Command::Fill},
        {{"drives"}, Command::Drives},
    };
    for (const auto& [arguments, command] : commands) {
        EXPECT_EQ(ParseCommandLine(arguments).command, command) << testing::PrintToString(arguments);
    }
    EXPECT_TRUE(ParseCommandLine({"drives", "--json"}).json);
    EXPECT_EQ(ParseCommandLine({"fill"}).fill.then, FinishingAction::Nothing) << "no --then: nothing at the end";
    // The rows cover unknown flags, missing values, words outside a fixed set, non-numbers,
    // negatives and the clashing pair --dry-run with --save. A bitrate of 160 is refused although
    // 320 is accepted below, so being a number is not enough. One unknown format rejects the whole
    // list, "mp3" included.
    for (const Args& wrong :
         {Args{"fill", "--bogus"}, Args{"fill", "--source"}, Args{"fill", "--then", "sleep"},
          Args{"fill", "--per-folder", "ten"}, Args{"fill", "--keep-free", "-1"}, Args{"fill", "--dry-run", "--save"},
          Args{"drives", "--all"}, Args{"fill", "--bitrate", "160"}, Args{"fill", "--formats", "mp3,aiff"},
          Args{"fill", "--formats", ""}, Args{"fill", "--cache-mb", "-5"}}) {
        // The failure message reads the second word, so each row needs at least two.
        EXPECT_THROW(ParseCommandLine(wrong), UsageError) << wrong[1];
    }
}

TEST(CommandLineTest, ShuffleTakesItsFlags) {
    const CommandLine line = ParseCommandLine(
        {"shuffle", "--destination", "/media/CARD", "--albums", "--sort", "--seed", "9", "--json", "--quiet"});
    ASSERT_EQ(line.command, CommandLine::Command::Shuffle);
    const ShuffleCommandRequest& shuffle = line.shuffle;
    EXPECT_EQ(shuffle.destination, "/media/CARD");
    // albums is an optional with three states. Comparing with true checks the value held, whereas
    // EXPECT_TRUE would also pass for an optional holding false.
    EXPECT_EQ(shuffle.albums, true);
    EXPECT_TRUE(shuffle.sort);
    EXPECT_EQ(shuffle.seed, 9u);
    EXPECT_TRUE(shuffle.output.json && shuffle.output.quiet);
    EXPECT_EQ(ParseCommandLine({"shuffle", "--no-albums"}).shuffle.albums, false);
    EXPECT_EQ(ParseCommandLine({"shuffle"}).shuffle.albums, std::nullopt) << "unnamed: the stored choice";
    EXPECT_EQ(ParseCommandLine({"shuffle", "--destination", "E:\\", "-h"}).command, CommandLine::Command::ShuffleHelp);
    // Flags belong to a command: --source is valid for fill but refused here.
    for (const Args& wrong : {Args{"shuffle", "--source", "/music"}, Args{"shuffle", "--seed", "x"},
                              Args{"shuffle", "--destination"}, Args{"shuffle", "--delete-old"}}) {
        EXPECT_THROW(ParseCommandLine(wrong), UsageError) << wrong[1];
    }
}

TEST(CommandLineTest, CheckTakesItsFlags) {
    const CommandLine line =
        ParseCommandLine({"check", "--destination", "/media/CARD", "--profile", "rockbox", "--json", "--quiet"});
    ASSERT_EQ(line.command, CommandLine::Command::Check);
    EXPECT_EQ(line.check.destination, "/media/CARD");
    // The request holds the player as a plain integer, hence the cast from the enum.
    EXPECT_EQ(line.check.player, static_cast<std::int32_t>(Player::Rockbox));
    EXPECT_TRUE(line.check.output.json && line.check.output.quiet);
    EXPECT_EQ(ParseCommandLine({"check"}).check.player, std::nullopt) << "unnamed: the stored player";
    EXPECT_EQ(ParseCommandLine({"check", "--help"}).command, CommandLine::Command::CheckHelp);
    for (const Args& wrong : {Args{"check", "--profile", "lorry"}, Args{"check", "--profile"},
                              Args{"check", "--source", "/music"}, Args{"check", "--max-folders", "3"}}) {
        EXPECT_THROW(ParseCommandLine(wrong), UsageError) << wrong[1];
    }
}

TEST(CommandLineTest, TheFormatsAndTheConversionOverrideTheStoredChoices) {
    const RunOptions chosen = WithFlags(
        DefaultRunOptions(),
        ParseCommandLine({"fill", "--formats", "flac,MP3", "--convert", "--bitrate", "320", "--cache-mb", "10"}).fill);
    // The input "flac,MP3" comes back as "mp3,flac": case is ignored, and the order typed is not
    // kept.
    EXPECT_EQ(FormatList(chosen.copiedFormats), "mp3,flac");
    EXPECT_TRUE(chosen.convert);
    EXPECT_EQ(chosen.bitrateKbps, 320);
    EXPECT_EQ(chosen.cacheMB, 10);
    // The earlier result now serves as the stored options. An empty fill request must leave its
    // 320 alone rather than reset it to a default.
    EXPECT_EQ(WithFlags(chosen, ParseCommandLine({"fill"}).fill).bitrateKbps, 320)
        << "unnamed, the stored choice holds";
}

TEST(CommandLineTest, AnUnknownWordIsNamedInTheError) {
    // For an unknown first word, leading dashes decide between "command" and "option" in the
    // message. After a valid command, its name is added, as in "for fill".
    const struct {
        Args arguments;
        std::string message;
    } cases[] = {
        {{"fil"}, "unknown command \"fil\""},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"fill", "--bogus"}, "unknown option \"--bogus\" for fill"},
        {{"shuffle", "--bogus"}, "unknown option \"--bogus\" for shuffle"},
    };
    for (const auto& [arguments, message] : cases) {
        try {
            ParseCommandLine(arguments);
            // Reached only if nothing was thrown. EXPECT_THROW would check the type but not the
            // text.
            ADD_FAILURE() << message << ": no error";
        } catch (const UsageError& error) {
            // message is a std::string, so this compares characters; two C strings would be
            // compared by address.
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST(CommandLineTest, EveryOnOffOptionHasBothForms) {
    // A new on/off option belongs in this list, in the one below and in the pairs further down.
    const Args on = {"fill",     "--fresh",   "--safe-names",      "--ascii-names", "--skip-companions", "--playlist",
                     "--verify", "--convert", "--balance-artists", "--keep-art",    "--albums"};
    const Args off = {"fill",          "--no-fresh",  "--no-safe-names", "--no-ascii-names",     "--no-skip-companions",
                      "--no-playlist", "--no-verify", "--no-convert",    "--no-balance-artists", "--no-keep-art",
                      "--no-albums"};
    RunOptions stored = DefaultRunOptions();
    // Both runs start from the same defaults. If a flag were ignored, both results would keep the
    // default and one of the two expectations would fail, whichever way the default is set.
    const RunOptions allOn = WithFlags(stored, ParseCommandLine(on).fill);
    const RunOptions allOff = WithFlags(stored, ParseCommandLine(off).fill);
    // A failure here does not say which pair was at fault, since the loop sees only the two
    // values.
    for (const auto& [onValue, offValue] :
         {std::pair{allOn.freshSongs, allOff.freshSongs}, std::pair{allOn.safeNames, allOff.safeNames},
          std::pair{allOn.asciiNames, allOff.asciiNames}, std::pair{allOn.skipCompanions, allOff.skipCompanions},
          std::pair{allOn.playlist, allOff.playlist}, std::pair{allOn.verify, allOff.verify},
          std::pair{allOn.convert, allOff.convert}, std::pair{allOn.balanceArtists, allOff.balanceArtists},
          std::pair{allOn.keepArt, allOff.keepArt}, std::pair{allOn.albums, allOff.albums}}) {
        EXPECT_TRUE(onValue);
        EXPECT_FALSE(offValue);
    }
    const FillRequest both = ParseCommandLine({"fill", "--json", "--quiet"}).fill;
    EXPECT_TRUE(both.output.json && both.output.quiet) << "--json and --quiet combine";
}

TEST(JsonTextTest, BytesThatAreNotUtf8AreWrittenAsHexAndMarked) {
    bool lossy = false;
    EXPECT_EQ(JsonString("a\"b\\c\n\xC3\xA9", lossy), "\"a\\\"b\\\\c\\u000A\xC3\xA9\"");
    EXPECT_FALSE(lossy);
    // The byte FF cannot occur in UTF-8, so it is spelled out as text, with its backslash escaped
    // for JSON. A reader gets bad\xFF.mp3, the same as for a name that really contains those
    // characters; lossy tells the two apart.
    EXPECT_EQ(JsonString("bad\xFF.mp3", lossy), "\"bad\\\\xFF.mp3\"");
    EXPECT_TRUE(lossy);
}

}  // namespace
}  // namespace velbrook
