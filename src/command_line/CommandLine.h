#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "copy_engine/FinishingAction.h"
#include "copy_engine/RunOptions.h"
#include "settings/Settings.h"

namespace velbrook {

// A command line that asks for nothing the program does; the text says why.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a fill tells. Quiet leaves the events, when asked for, and the errors.
struct Output {
    bool json = false;
    bool quiet = false;
};

// What `velbrook fill` was asked to do; empty fields come from the stored settings.
struct FillRequest {
    std::optional<std::string> source;
    std::optional<std::string> destination;
    std::optional<std::string> exclusions;
    std::optional<std::string> rule;
    // Playlists given with --pin (host paths); none given, the stored ones.
    std::optional<std::vector<std::string>> pins;
    std::optional<bool> deleteOld;
    FinishingAction then = FinishingAction::Nothing;
    // The value of each option of the option table given by its flag.
    std::map<SettingNumber, std::int64_t> options;
    bool save = false;
    Output output;
    std::optional<std::uint64_t> seed;
    // Scan, survey and draw, and tell what would be copied; write nothing.
    bool dryRun = false;
};

// What `velbrook shuffle` was asked to do; no destination, the stored one.
struct ShuffleCommandRequest {
    std::optional<std::string> destination;
    // Unnamed, the stored whole-albums choice, as the window's menu entry uses it.
    std::optional<bool> albums;
    bool sort = false;
    Output output;
    std::optional<std::uint64_t> seed;
};

// What `velbrook check` was asked to do; no destination, the stored one; no
// player, the stored one.
struct CheckCommandRequest {
    std::optional<std::string> destination;
    std::optional<std::int32_t> player;
    Output output;
};

struct CommandLine {
    enum class Command { Window, Fill, Shuffle, Check, Drives, Help, FillHelp, ShuffleHelp, CheckHelp, Version };
    Command command = Command::Window;
    FillRequest fill;
    ShuffleCommandRequest shuffle;
    CheckCommandRequest check;
    bool json = false;  // for drives
};

// Reads the arguments after the program's name. Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The value the request's flag gave the option; none when it gave none.
std::optional<std::int64_t> Given(const FillRequest& request, SettingNumber number);
// The options as stored, with the request's flags over them.
RunOptions WithFlags(RunOptions stored, const FillRequest& request);

// The text a command that only tells something prints (help, version), for
// the program of that name; empty for the others.
std::string TextFor(CommandLine::Command command, const std::string& program);

// The options of a fill, after "Usage: <program> ".
std::string FillHelpText();
extern const char* const kShuffleHelpText;
extern const char* const kCheckHelpText;
extern const char* const kVersionText;

}  // namespace velbrook
