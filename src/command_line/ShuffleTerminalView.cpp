/*
 * Tells a shuffle to a person or a script. News is offered twice, as a JSON event and as a plain
 * line, and the output mode lets at most one of them through. Events go to the results stream;
 * lines go there for placed songs and to progress for the rest. Finished is meant for after the
 * shuffle, once its outcome is known.
 */
#include "command_line/ShuffleTerminalView.h"

#include "command_line/JsonText.h"
#include "command_line/TerminalView.h"
#include "common/PathText.h"

namespace velbrook {

ShuffleTerminalView::ShuffleTerminalView(std::string destination, Output output, StopFlag& stop, std::FILE* results,
                                         std::FILE* progress, const PathMap* paths)
    : destination_(std::move(destination)),
      output_(output),
      stop_(stop),
      results_(results),
      progress_(progress),
      paths_(paths) {}

std::string ShuffleTerminalView::Shown(const std::string& text) const { return HostPathOf(paths_, text); }

// Passes the interrupt on through the StopFlag that the shuffle was also given; nothing is broken
// off here.
void ShuffleTerminalView::Yield() {
    if (gInterrupted) stop_.raised = true;
}

void ShuffleTerminalView::Line(std::FILE* stream, const std::string& text) {
    // JSON mutes the lines altogether, so a program reading the results stream finds only events
    // there.
    if (output_.json || output_.quiet) return;
    std::fprintf(stream, "%s\n", text.c_str());
    std::fflush(stream);
}

void ShuffleTerminalView::Event(const std::string& name, const std::string& fields, bool lossy) {
    if (!output_.json) return;
    std::fprintf(results_, "{\"event\":\"%s\"%s%s}\n", name.c_str(), fields.c_str(), lossy ? ",\"lossy\":true" : "");
    std::fflush(results_);
}

void ShuffleTerminalView::SongsFound(std::int64_t count) {
    Event("found", ",\"songs\":" + std::to_string(count), false);
    Line(progress_, "Found " + SongCount(count) + " in " + Shown(destination_));
}

void ShuffleTerminalView::SongPlaced(const std::string& path) {
    bool lossy = false;
    std::string fields = ",\"path\":" + JsonString(Shown(path), lossy);
    // With a path map, path holds the host's path and letter_path the text the shuffle used;
    // without one, only path is written.
    if (paths_) fields += ",\"letter_path\":" + JsonString(path, lossy);
    Event("placed", fields, lossy);
    Line(results_, Shown(path));
}

void ShuffleTerminalView::Finished(const ShuffleOutcome& outcome) {
    using End = ShuffleOutcome::End;
    const char* result = outcome.end == End::Completed ? "completed"
                         : outcome.end == End::Stopped ? "stopped"
                                                       : "failed";
    // The songs left in place are told first, so that finished is the last event a script reads.
    for (const auto& song : outcome.unmoved) {
        bool lossy = false;
        Event("left",
              ",\"path\":" + JsonString(Shown(song.path), lossy) + ",\"reason\":" + JsonString(song.reason, lossy),
              lossy);
        Line(progress_, "Left in its place " + Shown(song.path) + ": " + song.reason);
    }
    bool lossy = false;
    const std::string fields =
        std::string(",\"result\":\"") + result + "\",\"placed\":" + std::to_string(outcome.placed.size()) +
        ",\"hidden\":" + std::to_string(outcome.HiddenSongs()) +
        (outcome.failure.empty() ? std::string{} : ",\"message\":" + JsonString(outcome.failure, lossy));
    Event("finished", fields, lossy);
    Line(progress_, std::string("The shuffle ") + result + ": " +
                        SongCount(static_cast<std::int64_t>(outcome.placed.size())) + " in a new order.");
}

}  // namespace velbrook
