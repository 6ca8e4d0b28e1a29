#include "command_line/TerminalView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace velbrook {
namespace {

// What a view wrote to a file that is no terminal, and to standard output.
class TerminalViewTest : public testing::Test {
protected:
    std::string Written() {
        std::fflush(out_.get());
        std::rewind(out_.get());
        std::string text;
        char piece[4096];
        while (const std::size_t got = std::fread(piece, 1, sizeof piece, out_.get())) text.append(piece, got);
        return text;
    }

    TerminalView View(Output output, bool dryRun = false) {
        RunRequest inputs;
        inputs.source = "D:\\Music\\";
        inputs.destination = "E:\\";
        return TerminalView(inputs, output, dryRun, stop, out_.get());
    }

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
        view.SongCopied("D:\\Music\\a.mp3", "E:\\a.mp3", 3 * 1024 * 1024 / 2);
        view.SongSkipped("D:\\Music\\b.mp3", "excluded by a pattern");
        view.Finished(CopiedOne());
    }

    StopFlag stop;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out_{std::tmpfile(), &std::fclose};
};

TEST_F(TerminalViewTest, PlainLinesTellEverySongWhereNoTerminalShowsABar) {
    auto view = View(Output::Progress);
    testing::internal::CaptureStdout();
    Play(view);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "progress goes to its own stream";
    EXPECT_EQ(Written(),
              "Found 2 songs in D:\\Music\\\nDeleted E:\\old.mp3\nCopied D:\\Music\\a.mp3 -> E:\\a.mp3\n"
              "Skipped D:\\Music\\b.mp3: excluded by a pattern\nThe run completed: 1 songs copied, 1.5 MB.\n");
}

TEST_F(TerminalViewTest, JsonEventsGoToStandardOutputOnePerLine) {
    auto view = View(Output::Json);
    testing::internal::CaptureStdout();
    Play(view);
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "{\"event\":\"scanned\",\"songs\":2}\n"
        "{\"event\":\"deleted\",\"path\":\"E:\\\\old.mp3\"}\n"
        "{\"event\":\"copied\",\"source\":\"D:\\\\Music\\\\a.mp3\",\"target\":\"E:\\\\a.mp3\",\"bytes\":1572864}\n"
        "{\"event\":\"skipped\",\"path\":\"D:\\\\Music\\\\b.mp3\",\"reason\":\"excluded by a pattern\"}\n"
        "{\"event\":\"finished\",\"result\":\"completed\",\"copied\":1,\"megabytes\":1.5}\n");
    EXPECT_EQ(Written(), "") << "nothing else is written beside the events";
}

TEST_F(TerminalViewTest, QuietSaysNothing) {
    auto view = View(Output::Quiet);
    testing::internal::CaptureStdout();
    Play(view);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Written(), "");
}

TEST_F(TerminalViewTest, ADryRunTellsTheCopiesItWouldMake) {
    auto view = View(Output::Progress, true);
    testing::internal::CaptureStdout();
    view.SongCopied("D:\\Music\\a.mp3", "E:\\a.mp3", 1024 * 1024);
    view.Finished(CopiedOne());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "D:\\Music\\a.mp3 -> E:\\a.mp3 (1.0 MB)\n");
    EXPECT_EQ(Written(), "A run would copy 1 songs, 1.0 MB.\n");
}

TEST_F(TerminalViewTest, AnInterruptionBecomesAStopAtTheNextYield) {
    auto view = View(Output::Quiet);
    view.Yield();
    EXPECT_FALSE(stop.raised);
    gInterrupted = 1;
    view.Yield();
    gInterrupted = 0;
    EXPECT_TRUE(stop.raised);
}

}  // namespace
}  // namespace velbrook
