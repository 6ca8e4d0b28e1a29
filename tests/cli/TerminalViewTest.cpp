/*
 * Checks what a TerminalView writes for the calls a run makes on it: text split over two streams,
 * JSON events, quiet mode and dry runs, plus how FitColumns cuts a line to a width. The fixture
 * owns two temporary files that serve as the streams. A test builds a view with View, drives it by
 * hand or through Play, then reads the files back with Results and Progress. Views made in one
 * test share the files and the stop flag, so later output lands behind earlier output.
 */
#include "command_line/TerminalView.h"

#include "command_line/TerminalWidth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace velbrook {
namespace {

// A map that puts drive E: at /media/CARD and D: at /music.
class TwoDrives : public PathMap {
public:
    // Swaps the three characters of the drive root for a host folder and turns the remaining
    // backslashes round: D:\Music\a.mp3 becomes /music/Music/a.mp3. Text on another drive leaves
    // host empty and so has no host path.
    std::optional<std::string> ToHost(const std::string& text) const override {
        std::string host = text.starts_with("E:\\")   ? "/media/CARD/" + text.substr(3)
                           : text.starts_with("D:\\") ? "/music/" + text.substr(3)
                                                      : std::string{};
        if (host.empty()) return std::nullopt;
        std::replace(host.begin(), host.end(), '\\', '/');
        return host;
    }
    std::optional<std::string> ToText(const std::string&) const override { return std::nullopt; }
};

// What a view wrote to its two streams, which are no terminals.
class TerminalViewTest : public testing::Test {
protected:
    using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

    // The flush and rewind are needed because C allows no read straight after a write on the same
    // stream. Reading on until fread returns 0 leaves the position at the end, so a view can write
    // more afterwards, and the next call returns the old text together with the new.
    static std::string Written(const File& file) {
        std::fflush(file.get());
        std::rewind(file.get());
        std::string text;
        char piece[4096];
        while (const std::size_t got = std::fread(piece, 1, sizeof piece, file.get())) text.append(piece, got);
        return text;
    }
    std::string Results() { return Written(results_); }
    std::string Progress() { return Written(progress_); }

    TerminalView View(Output output, bool dryRun = false, const PathMap* paths = nullptr) {
        RunRequest inputs;
        inputs.source = "D:\\Music\\";
        inputs.destination = "E:\\";
        return TerminalView(inputs, output, dryRun, stop, {results_.get(), progress_.get()}, paths);
    }

    // Sets the count and no size, so the megabytes in the closing line have to come from the byte
    // counts the view was told in earlier calls.
    static RunOutcome CopiedOne() {
        RunOutcome outcome;
        outcome.copied = 1;
        return outcome;
    }

    // Plays a short run: one song found and copied, one skipped, one deleted.
    static void Play(TerminalView& view) {
        view.SongsFound(2);
        view.SongDeleted("E:\\old.mp3");
        view.SongStarted(CopyPhase::NewToTheCard, "D:\\Music\\a.mp3");
        // 3 * 1024 * 1024 / 2 is 1,572,864 bytes, shown as 1.5 MB because a megabyte here is 1024
        // * 1024 bytes.
        view.BytesWritten(3 * 1024 * 1024 / 2);
        view.SongWritten("D:\\Music\\a.mp3", "E:\\a.mp3", 3 * 1024 * 1024 / 2);
        view.SongCopied("D:\\Music\\a.mp3", "E:\\a.mp3", 3 * 1024 * 1024 / 2);
        view.SongSkipped("D:\\Music\\b.mp3", "excluded by a pattern");
        view.Finished(CopiedOne());
    }

    StopFlag stop;
    File results_{std::tmpfile(), &std::fclose};
    File progress_{std::tmpfile(), &std::fclose};
};

TEST_F(TerminalViewTest, WhatTheRunDidGoesToResultsAndTheRestToProgress) {
    auto view = View({});
    Play(view);
    EXPECT_EQ(Results(),
              "Deleted E:\\old.mp3\nCopied D:\\Music\\a.mp3 -> E:\\a.mp3\n"
              "The run completed: 1 song copied, 1.5 MB.\n");
    EXPECT_EQ(Progress(), "Found 2 songs in D:\\Music\\\nSkipped D:\\Music\\b.mp3: excluded by a pattern\n");
}

TEST_F(TerminalViewTest, HostPathsAreShownWhereTheHostHasThem) {
    const TwoDrives paths;
    auto view = View({}, false, &paths);
    Play(view);
    EXPECT_EQ(Results(),
              "Deleted /media/CARD/old.mp3\nCopied /music/Music/a.mp3 -> /media/CARD/a.mp3\n"
              "The run completed: 1 song copied, 1.5 MB.\n");
}

// With a map, a path appears twice in an event: the host form under the plain name and the
// drive-letter form under the letter_ name.
TEST_F(TerminalViewTest, JsonEventsGoToResultsOnePerLine) {
    const TwoDrives paths;
    auto view = View({.json = true}, false, &paths);
    Play(view);
    EXPECT_EQ(Results(),
              "{\"event\":\"scanned\",\"songs\":2}\n"
              "{\"event\":\"deleted\",\"path\":\"/media/CARD/old.mp3\",\"letter_path\":\"E:\\\\old.mp3\"}\n"
              "{\"event\":\"written\",\"source\":\"/music/Music/a.mp3\",\"letter_source\":\"D:\\\\Music\\\\a.mp3\","
              "\"target\":\"/media/CARD/a.mp3\",\"letter_target\":\"E:\\\\a.mp3\",\"bytes\":1572864}\n"
              "{\"event\":\"copied\",\"source\":\"/music/Music/a.mp3\",\"letter_source\":\"D:\\\\Music\\\\a.mp3\","
              "\"target\":\"/media/CARD/a.mp3\",\"letter_target\":\"E:\\\\a.mp3\",\"bytes\":1572864}\n"
              "{\"event\":\"skipped\",\"path\":\"/music/Music/b.mp3\",\"letter_path\":\"D:\\\\Music\\\\b.mp3\","
              "\"reason\":\"excluded by a pattern\"}\n"
              "{\"event\":\"finished\",\"result\":\"completed\",\"copied\":1,\"megabytes\":1.5}\n");
    EXPECT_EQ(Progress(), "") << "no text lines beside the events";
}

TEST_F(TerminalViewTest, QuietSaysNothingAndKeepsTheEventsWhenAskedFor) {
    auto quiet = View({.quiet = true});
    Play(quiet);
    EXPECT_EQ(Results(), "");
    EXPECT_EQ(Progress(), "");
    auto events = View({.json = true, .quiet = true});
    Play(events);
    EXPECT_NE(Results().find("{\"event\":\"finished\""), std::string::npos);
    EXPECT_EQ(Progress(), "");
}

TEST_F(TerminalViewTest, ADryRunTellsTheDeletionsAndCopiesItWouldMake) {
    auto view = View({}, true);
    view.SongDeleted("E:\\old.mp3");
    view.SongCopied("D:\\Music\\a.mp3", "E:\\a.mp3", 1024 * 1024);
    view.Finished(CopiedOne());
    EXPECT_EQ(Results(),
              "Would delete E:\\old.mp3\nD:\\Music\\a.mp3 -> E:\\a.mp3 (1.0 MB)\n"
              "A run would copy 1 song, 1.0 MB.\n");
    auto json = View({.json = true}, true);
    json.SongDeleted("E:\\old.mp3");
    json.SongWritten("D:\\Music\\a.mp3", "E:\\a.mp3", 1024 * 1024);
    json.SongCopied("D:\\Music\\a.mp3", "E:\\a.mp3", 1024 * 1024);
    // The file still begins with the text lines of the first view, so the events are searched for,
    // not compared as a whole. No map was given here, so path holds the drive-letter form and no
    // letter_path follows.
    const std::string events = Results();
    EXPECT_NE(events.find("{\"event\":\"would_delete\",\"path\":\"E:\\\\old.mp3\"}\n"), std::string::npos);
    EXPECT_NE(events.find("{\"event\":\"would_copy\""), std::string::npos);
    EXPECT_EQ(events.find("\"written\""), std::string::npos) << "a dry run writes nothing";
}

TEST(TerminalWidthTest, TheLineFitsItsColumns) {
    // Columns are counted, not bytes: in the second row four columns keep five bytes. In the
    // third, the first character takes two of three columns and the next would need a fourth, so
    // the result is one column short. Text shorter than the width is not padded.
    const struct {
        std::string text;
        std::size_t columns;
        std::string fitted;
    } cases[] = {
        {"12 songs | a.mp3", 9, "12 songs "},
        {"caf\xC3\xA9.mp3", 4, "caf\xC3\xA9"},                // an accent is one column, never cut
        {"\xE6\x97\xA5\xE6\x9C\xAC.mp3", 3, "\xE6\x97\xA5"},  // CJK takes two columns
        {"a\nb\x1b[2Jc", 20, "a?b?[2Jc"},                     // no control reaches the terminal
        {"bad\xFF", 10, "bad?"},
    };
    for (const auto& [text, columns, fitted] : cases) EXPECT_EQ(FitColumns(text, columns), fitted) << text;
}
TEST_F(TerminalViewTest, AnInterruptionBecomesAStopAtTheNextYield) {
    auto view = View({.quiet = true});
    view.Yield();
    EXPECT_FALSE(stop.raised);
    gInterrupted = 1;
    view.Yield();
    // Lowered before the check so that the flag, which outlives this test, can't stop a later one.
    // stop keeps what the second Yield put there.
    gInterrupted = 0;
    EXPECT_TRUE(stop.raised);
}

}  // namespace
}  // namespace velbrook
