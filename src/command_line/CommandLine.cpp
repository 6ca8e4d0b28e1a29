/*
 * Turns the words after the program's name into one CommandLine value, and builds the help and
 * version texts. The first word picks the command; that command's parser then walks the rest by
 * index, taking an extra word where a flag needs a value. Fill knows flags from two sources, the
 * option table and a fixed list kept here, and its table values travel as numbers in
 * FillRequest::options until WithFlags lays them over the stored options. Input that does not read
 * leaves as a UsageError, so a caller gets either a whole CommandLine or none.
 */
#include "command_line/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <set>

#include "copy_engine/SongQuery.h"
#include "settings/OptionTable.h"

namespace velbrook {

namespace {

// The commands of a program that is the window as well, or the console program alone.
std::string UsageText(const std::string& program) {
    // The match is exact: a program of another name gets no line about starting the window. The
    // seven spaces after each line break set the next line under the first, as "Usage: " is seven
    // characters long.
    const bool window = program == "velbrook";
    std::string text = "Usage: ";
    if (window) text += program + "                  start the window\n       ";
    text += program + " fill [options]   fill the card as the window would, without a window\n";
    text += "       " + program + " shuffle [options]   give the card's songs a new play order\n";
    text += "       " + program + " check [options]   list what a player would not play on the card\n";
    text += "       " + program + " drives [--json]  list the drive letters and the disks they name\n";
    text += "       " + program + " --help | --version\n\n";
    text += "Run '" + program + " fill --help', '" + program + " shuffle --help' or '" + program +
            " check --help' for their options.\n\n";
    text +=
        "Exit codes: 0 completed, 1 the run failed, 2 bad usage or a destination that is\n"
        "not allowed, 130 stopped (Ctrl-C).\n";
    return text;
}

}  // namespace

namespace {

// The fill help is in two halves because FillHelpText puts the lines of the option table between
// them. It starts with the command's name since TextFor writes "Usage: " and the program before
// it. These lines are aligned by hand to kHelpColumn, so a change of that column has to be made
// here too.
constexpr const char* kFillHelpStart =
    "fill [options]\n"
    "\n"
    "Fills the card with the window's stored settings; each option below overrides one.\n"
    "With nothing stored, give --source and --destination; the destination's songs are\n"
    "then deleted first, as the window does by default (--keep-old keeps them).\n"
    "\n"
    "  --source FOLDER           the music folder (a host path or a drive-letter text)\n"
    "  --destination FOLDER      the folder on the card\n"
    "  --exclude PATTERNS        paths to leave out, separated by \"/\" (wildcards * ? #)\n"
    "  --only RULE               only songs whose tags meet the rule, e.g.\n"
    "                            'genre:rock year:1990..1999 rating:>=3 -artist:Live'\n"
    "                            (fields title artist albumartist album genre year length\n"
    "                            rating plays; ranges A..B, >N >=N <N <=N; -term; OR)\n"
    "  --pin PLAYLIST            an M3U, M3U8 or PLS playlist whose songs go first, in its\n"
    "                            order, and onto the card under its name (repeatable)\n"
    "  --delete-old | --keep-old delete the destination's songs first, or keep them\n"
    "  --then nothing|quit|suspend|poweroff   after a completed run (default: nothing)\n";

// The flags described in the two fixed halves are those of ParseRunFlag. A flag added there needs
// its text written here by hand, whereas a new row of the option table gets its line from
// HelpLines.
constexpr const char* kFillHelpEnd =
    "  --save                    store what was given, as the window would\n"
    "  --seed N                  a repeatable draw\n"
    "  --dry-run                 tell which songs would be copied, in order; write nothing\n"
    "  --quiet                   print only errors (and the events, with --json)\n"
    "  --json                    one JSON object per line per event, on standard output\n"
    "\n"
    "The songs copied go to standard output, progress and errors to standard error.\n"
    "Exit codes: 0 completed, 1 the run failed, 2 bad usage or a destination that is\n"
    "not allowed, 130 stopped (Ctrl-C).\n";

// The help's column where an option's text starts.
constexpr std::size_t kHelpColumn = 28;

// "  --fresh | --no-fresh      songs the card ...", its later lines below the first.
std::string HelpLines(const OptionRow& row) {
    // A switch shows both its forms, joined by a bar; another kind of row shows its flag and the
    // name of its value.
    std::string flags = row.flag;
    if (row.kind == OptionKind::Switch) {
        flags += " | " + OffFlag(row);
    } else {
        flags += std::string(" ") + row.valueName;
    }
    std::string text = "  " + flags;
    // The two leading spaces count towards the column: "--fresh | --no-fresh" is 20 characters, so
    // 28 - 2 - 20 = 6 spaces follow. From 26 characters on, the flags reach the column and three
    // spaces separate them from the text. The comparison comes first because the subtraction is
    // unsigned and would wrap to a huge count.
    text += flags.size() + 2 < kHelpColumn ? std::string(kHelpColumn - 2 - flags.size(), ' ') : "   ";
    for (const char* letter = row.help; *letter != '\0'; ++letter) {
        // A line break in the row's help is followed by a full column of spaces, so tables can
        // hold plain line breaks without their own indentation.
        text += *letter;
        if (*letter == '\n') text += std::string(kHelpColumn, ' ');
    }
    return text + "\n";
}

}  // namespace

// The options appear in the order of the table's rows, so moving a row moves its help line.
std::string FillHelpText() {
    std::string text = kFillHelpStart;
    for (const OptionRow& row : OptionTable()) text += HelpLines(row);
    return text + kFillHelpEnd;
}

// A const at namespace scope is local to its source file by default; the extern declaration in the
// included header is what lets other files link to this one and the two texts like it.
const char* const kShuffleHelpText =
    "shuffle [options]\n"
    "\n"
    "Gives the songs in the destination folder, and in its numbered folders \"001\" to\n"
    "\"999\", a new order on the card: the order a FAT or exFAT folder lists them in,\n"
    "which players that play in directory order keep. No song is copied: each is moved\n"
    "into the hidden folder .velbrook-shuffle on the card and back, in the new order.\n"
    "Ctrl-C stops taking songs out; those out are put back first.\n"
    "\n"
    "  --destination FOLDER      the folder on the card (default: the stored one)\n"
    "  --albums | --no-albums    every other folder of songs in the destination is an\n"
    "                            album: the folders get a new order, each album's songs\n"
    "                            go in track order (default: the stored whole albums)\n"
    "  --sort                    by name instead of at random (albums in track order)\n"
    "  --seed N                  a repeatable order\n"
    "  --quiet                   print only errors (and the events, with --json)\n"
    "  --json                    one JSON object per line per event, on standard output\n"
    "\n"
    "The songs go to standard output in their new order, errors to standard error.\n"
    "Exit codes: 0 completed, 1 the shuffle failed, 2 bad usage or a destination that\n"
    "is not allowed, 130 stopped (Ctrl-C).\n";

// The player names are written out here, while ParseCheck accepts whatever the table's row for
// kPlayerSetting accepts. A name added to that row has to be added to this text as well.
const char* const kCheckHelpText =
    "check [options]\n"
    "\n"
    "Reads the destination folder and everything in it, whoever filled it, and lists\n"
    "folder by folder what the player would not play or show: too many songs in a\n"
    "folder, folders or files in all, folders too deep, names too long or of\n"
    "characters it does not show, playlists past its caps, formats it does not play,\n"
    "MP3 tags of ID3v2.4 or in UTF-16 where it reads ID3v2.3 in Latin-1, cover art too\n"
    "large, PNG or progressive, a file system it does not read. Nothing on the card\n"
    "is changed.\n"
    "\n"
    "  --destination FOLDER      the folder on the card (default: the stored one)\n"
    "  --profile NAME            the player: any, car, rockbox, android or custom\n"
    "                            (default: the stored one; custom: its stored limits)\n"
    "  --quiet                   print only errors (and the events, with --json)\n"
    "  --json                    one JSON object per line per problem, then a summary\n"
    "\n"
    "Exit codes: 0 nothing found, 1 problems found or the card could not be read,\n"
    "2 bad usage or a destination that is not there.\n";

// The literals are joined at compile time, so VELBROOK_VERSION has to be defined as a quoted
// string, not as a bare number.
const char* const kVersionText = "velbrook " VELBROOK_VERSION "\n";

namespace {

// Reads the whole of `text` as one decimal number of type T. `negative` matters for signed types
// alone; with an unsigned T, std::from_chars does not accept a minus sign at all.
template <typename T>
T Number(const std::string& flag, const std::string& text, bool negative = false) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Three cases end here: text that does not start with a number or does not fit T (an error
    // code), text with something after the number ("12x" stops at the x, short of the end), and a
    // value below zero where none is allowed. Leading spaces and a plus sign fail too, as
    // std::from_chars skips neither.
    if (error != std::errc{} || end != text.data() + text.size() || (value < 0 && !negative)) {
        throw UsageError(flag + " takes a number, not \"" + text + "\"");
    }
    return value;
}

// Names match exactly, capitals included. The message spells out the same four names as the map,
// so both change together, along with the --then line of the help.
FinishingAction FinishingNamed(const std::string& name) {
    static const std::map<std::string, FinishingAction> names = {{"nothing", FinishingAction::Nothing},
                                                                 {"quit", FinishingAction::Quit},
                                                                 {"suspend", FinishingAction::Suspend},
                                                                 {"poweroff", FinishingAction::PowerOff}};
    const auto found = names.find(name);
    if (found == names.end()) throw UsageError("--then takes nothing, quit, suspend or poweroff, not \"" + name + "\"");
    return found->second;
}

// The value of an option of the table given as `text` after its flag.
std::int64_t OptionValue(const OptionRow& row, const std::string& text) {
    // These two kinds are given as words, not as a number. Both leave an empty `value` when the
    // text does not read, so one error below serves them both.
    if (row.kind == OptionKind::Formats || row.kind == OptionKind::Named) {
        std::optional<std::int64_t> value;
        if (row.kind == OptionKind::Named) {
            value = NamedValue(row, text);
        } else if (const auto formats = ParseFormatList(text)) {
            value = *formats;
        }
        if (value) return *value;
        throw UsageError(std::string(row.flag) + " " + AllowedValues(row) + ", not \"" + text + "\"");
    }
    // A choice may be below zero, as a loudness in LUFS is.
    const auto value = Number<std::int64_t>(row.flag, text, row.kind == OptionKind::Choice);
    // A choice has to equal one of the row's listed values; one that lies between two of them is
    // refused, not rounded.
    if (row.kind == OptionKind::Choice && std::ranges::find(row.choices, value) == row.choices.end()) {
        throw UsageError(std::string(row.flag) + " " + AllowedValues(row) + ", not \"" + text + "\"");
    }
    // Only the upper bound needs a test: Number has refused anything below zero, since it allows
    // negatives for a Choice alone. A count equal to `highest` passes.
    if (row.kind == OptionKind::Count && value > row.highest) {
        throw UsageError(std::string(row.flag) + " " + AllowedValues(row));
    }
    return value;
}

// The flags of the option table: a switch's two forms, and the flags that take a value.
struct OptionFlags {
    // Maps each spelling to its setting and the value it stands for, so "--fresh" and "--no-fresh"
    // are two entries with the same number, one true and one false.
    std::map<std::string, std::pair<SettingNumber, bool>> switches;
    // Points at the rows of OptionTable() rather than copying them, so those rows have to stay
    // where they are as long as this map is in use.
    std::map<std::string, const OptionRow*> valued;
};

// Built by the lambda on the first call and shared by later ones; initialising a local static is
// thread-safe. Switches are kept apart from the rest because ParseFill has to know whether a flag
// takes the next word.
const OptionFlags& FlagsOfTheTable() {
    static const OptionFlags flags = [] {
        OptionFlags found;
        for (const OptionRow& row : OptionTable()) {
            if (row.kind == OptionKind::Switch) {
                found.switches[row.flag] = {row.number, true};
                found.switches[OffFlag(row)] = {row.number, false};
            } else {
                found.valued[row.flag] = &row;
            }
        }
        return found;
    }();
    return flags;
}

// A rule that does not read is a usage error that says where.
std::string ReadRule(const std::string& text) {
    try {
        // Parsed for its errors alone: the result is dropped and the rule goes on as text. Doing
        // it here turns a bad rule into a usage error before any settings are opened or folders
        // looked at.
        SongQuery::Parse(text);
    } catch (const QueryError& error) {
        throw UsageError(std::string("--only: ") + error.what());
    }
    return text;
}

// Each --pin adds a playlist to those given before it.
void AddPin(FillRequest& fill, const std::string& playlist) {
    // An empty optional means no --pin was given and the stored playlists hold, so the list is
    // created with the first one. "--pin a.m3u --pin b.m3u" gives both in that order, in place of
    // the stored ones.
    if (!fill.pins) fill.pins.emplace();
    fill.pins->push_back(playlist);
}

// The flags of a fill that no stored option has. True when `flag` is one; `next` gives its value.
bool ParseRunFlag(const std::string& flag, const std::function<std::string()>& next, FillRequest& fill) {
    using Setter = std::function<void(FillRequest&)>;
    // --delete-old and --keep-old set the same optional, so the later of the two wins; with
    // neither it stays empty and the stored choice decides.
    static const std::map<std::string, Setter> switches = {
        {"--delete-old", [](FillRequest& f) { f.deleteOld = true; }},
        {"--keep-old", [](FillRequest& f) { f.deleteOld = false; }},
        {"--save", [](FillRequest& f) { f.save = true; }},
        {"--quiet", [](FillRequest& f) { f.output.quiet = true; }},
        {"--json", [](FillRequest& f) { f.output.json = true; }},
        {"--dry-run", [](FillRequest& f) { f.dryRun = true; }},
    };
    using ValueSetter = std::function<void(FillRequest&, const std::string&)>;
    // A repeated flag replaces its earlier value, except --pin, which adds to it. The rule, the
    // finishing action and the seed are checked as they are set, so their errors come up while the
    // command line is still being read.
    static const std::map<std::string, ValueSetter> values = {
        {"--source", [](FillRequest& f, const std::string& v) { f.source = v; }},
        {"--destination", [](FillRequest& f, const std::string& v) { f.destination = v; }},
        {"--exclude", [](FillRequest& f, const std::string& v) { f.exclusions = v; }},
        {"--only", [](FillRequest& f, const std::string& v) { f.rule = ReadRule(v); }},
        {"--pin", [](FillRequest& f, const std::string& v) { AddPin(f, v); }},
        {"--then", [](FillRequest& f, const std::string& v) { f.then = FinishingNamed(v); }},
        {"--seed", [](FillRequest& f, const std::string& v) { f.seed = Number<std::uint64_t>("--seed", v); }},
    };
    if (const auto found = switches.find(flag); found != switches.end()) {
        found->second(fill);
    } else if (const auto valued = values.find(flag); valued != values.end()) {
        // `next` moves the caller's position, so it is called in this branch alone; a switch must
        // not use up the word after it.
        valued->second(fill, next());
    } else {
        return false;
    }
    return true;
}

// Starts at 1, past the word "fill". The option table is tried before the fixed flags, so a table
// row with the same spelling would win.
void ParseFill(const std::vector<std::string>& arguments, FillRequest& fill) {
    const OptionFlags& options = FlagsOfTheTable();
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        // Advances the loop's own index, so the loop goes on after the value. The word is taken as
        // it stands, even if it begins with dashes. `flag` refers to the element in `arguments`,
        // not to the index, so messages still name the flag after the step.
        const auto next = [&] {
            if (i + 1 >= arguments.size()) throw UsageError(flag + " needs a value");
            return arguments[++i];
        };
        if (const auto found = options.switches.find(flag); found != options.switches.end()) {
            // Switches share the map with the numeric options, as 1 or 0. A later flag for the
            // same setting overwrites the earlier one.
            fill.options[found->second.first] = found->second.second ? 1 : 0;
        } else if (const auto valued = options.valued.find(flag); valued != options.valued.end()) {
            fill.options[valued->second->number] = OptionValue(*valued->second, next());
        } else if (!ParseRunFlag(flag, next, fill)) {
            throw UsageError("unknown option \"" + flag + "\" for fill");
        }
    }
    // Tested after the loop because the two flags may come in either order.
    if (fill.dryRun && fill.save) throw UsageError("--dry-run writes nothing, so it cannot --save");
    // Compares values, not mere presence: --keep-folders with "--per-folder 0" is accepted, with
    // "--per-folder 50" it is refused. Only what the command line gave is looked at; a clash with
    // a stored option is settled in WithFlags.
    if (Given(fill, kKeepFoldersSetting).value_or(0) != 0 && Given(fill, kSongsPerFolderSetting).value_or(0) > 0) {
        throw UsageError("--keep-folders and --per-folder exclude each other");
    }
}

// Leaves the destination, albums and seed empty where no flag names them, so that an absent
// --albums differs from --no-albums.
void ParseShuffle(const std::vector<std::string>& arguments, ShuffleCommandRequest& shuffle) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--albums" || flag == "--no-albums") {
            shuffle.albums = flag == "--albums";
        } else if (flag == "--sort") {
            shuffle.sort = true;
        } else if (flag == "--quiet") {
            shuffle.output.quiet = true;
        } else if (flag == "--json") {
            shuffle.output.json = true;
        } else if (flag == "--destination" || flag == "--seed") {
            // Tested before the index moves, so the read that follows stays inside the vector.
            if (i + 1 >= arguments.size()) throw UsageError(flag + " needs a value");
            const std::string& value = arguments[++i];
            if (flag == "--seed") {
                shuffle.seed = Number<std::uint64_t>(flag, value);
            } else {
                shuffle.destination = value;
            }
        } else {
            throw UsageError("unknown option \"" + flag + "\" for shuffle");
        }
    }
}

// Has the same shape as ParseShuffle: switches set a field, the two flags with a value take the
// next word, and a repeated flag replaces what came before.
void ParseCheck(const std::vector<std::string>& arguments, CheckCommandRequest& check) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--quiet") {
            check.output.quiet = true;
        } else if (flag == "--json") {
            check.output.json = true;
        } else if (flag == "--destination" || flag == "--profile") {
            if (i + 1 >= arguments.size()) throw UsageError(flag + " needs a value");
            const std::string& value = arguments[++i];
            if (flag == "--profile") {
                // Goes through the option table's own check, so the row decides which names pass
                // and its flag and allowed values appear in the error.
                check.player = static_cast<std::int32_t>(OptionValue(OptionRowOf(kPlayerSetting), value));
            } else {
                check.destination = value;
            }
        } else {
            throw UsageError("unknown option \"" + flag + "\" for check");
        }
    }
}

// Qt's own options, which the window takes; every other word is a mistake.
bool IsQtOption(const std::string& word) {
    // All are spelled with one dash, as listed, so "--style" does not match. ParseCommandLine
    // tests the first word alone; the words after a Qt option are not examined.
    static const std::set<std::string> options = {"-platform",
                                                  "-platformpluginpath",
                                                  "-platformtheme",
                                                  "-plugin",
                                                  "-qwindowgeometry",
                                                  "-qwindowtitle",
                                                  "-qwindowicon",
                                                  "-display",
                                                  "-geometry",
                                                  "-style",
                                                  "-stylesheet",
                                                  "-session",
                                                  "-reverse",
                                                  "-widgetcount",
                                                  "-nograb",
                                                  "-dograb",
                                                  "-sync",
                                                  "-name",
                                                  "-title",
                                                  "-visual",
                                                  "-ncols",
                                                  "-cmap",
                                                  "-fn",
                                                  "-font",
                                                  "-bg",
                                                  "-background",
                                                  "-fg",
                                                  "-foreground",
                                                  "-btn",
                                                  "-button",
                                                  "-im",
                                                  "-inputstyle"};
    return options.contains(word);
}

bool IsHelp(const std::string& word) { return word == "--help" || word == "-h" || word == "/?"; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // No words leaves Command::Window, the default of CommandLine::command. The return also makes
    // arguments[0] and begin() + 1 below valid.
    if (arguments.empty()) return line;
    const std::string& command = arguments[0];
    if (IsHelp(command) || command == "help") {
        line.command = CommandLine::Command::Help;
    } else if (command == "--version" || command == "-V") {
        line.command = CommandLine::Command::Version;
    } else if (command == "fill") {
        // Help is looked for among all the words before any is parsed, so "fill --bogus --help"
        // prints the help instead of an error. The search knows nothing of values: a value spelled
        // "-h" counts as a request for help too.
        const bool help = std::any_of(arguments.begin() + 1, arguments.end(), IsHelp);
        line.command = help ? CommandLine::Command::FillHelp : CommandLine::Command::Fill;
        if (!help) ParseFill(arguments, line.fill);
    } else if (command == "shuffle") {
        const bool help = std::any_of(arguments.begin() + 1, arguments.end(), IsHelp);
        line.command = help ? CommandLine::Command::ShuffleHelp : CommandLine::Command::Shuffle;
        if (!help) ParseShuffle(arguments, line.shuffle);
    } else if (command == "check") {
        const bool help = std::any_of(arguments.begin() + 1, arguments.end(), IsHelp);
        line.command = help ? CommandLine::Command::CheckHelp : CommandLine::Command::Check;
        if (!help) ParseCheck(arguments, line.check);
    } else if (command == "drives") {
        line.command = CommandLine::Command::Drives;
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            if (arguments[i] != "--json") throw UsageError("unknown option \"" + arguments[i] + "\" for drives");
            line.json = true;
        }
    } else if (!IsQtOption(command)) {
        // A Qt option skips this throw and keeps Command::Window. For the rest, a leading dash
        // decides whether the message speaks of an option or a command.
        throw UsageError(command.starts_with("-") ? "unknown option \"" + command + "\""
                                                  : "unknown command \"" + command + "\"");
    }
    return line;
}

// The three help texts begin with their command's name, so the prefix completes the line: "Usage:
// velbrook check [options]". The commands that do work, and the window, fall to the default and
// give an empty string.
std::string TextFor(CommandLine::Command command, const std::string& program) {
    switch (command) {
        case CommandLine::Command::Help: return UsageText(program);
        case CommandLine::Command::FillHelp: return "Usage: " + program + " " + FillHelpText();
        case CommandLine::Command::ShuffleHelp: return "Usage: " + program + " " + kShuffleHelpText;
        case CommandLine::Command::CheckHelp: return "Usage: " + program + " " + kCheckHelpText;
        case CommandLine::Command::Version: return kVersionText;
        default: return {};
    }
}

// Tells an option given as 0 from one not given: "--per-folder 0" returns 0, its absence nullopt.
// The map's count of entries is thus what the user typed, not what is in force.
std::optional<std::int64_t> Given(const FillRequest& request, SettingNumber number) {
    if (const auto found = request.options.find(number); found != request.options.end()) return found->second;
    return std::nullopt;
}

// Works on its own copy of the stored options. The flags are applied in order of setting number,
// not as typed, which is why the two folder options are reconciled after the loop rather than
// inside it.
RunOptions WithFlags(RunOptions stored, const FillRequest& request) {
    for (const auto& [number, value] : request.options) OptionRowOf(number).set(stored, value);
    // One given on the command line turns the stored other off.
    const auto songsPerFolder = Given(request, kSongsPerFolderSetting);
    if (Given(request, kKeepFoldersSetting).value_or(0) != 0) {
        // With 50 songs per folder stored and only --keep-folders given, this sets the count to 0.
        // ParseFill has already refused a count above zero given beside it.
        stored.songsPerFolder = static_cast<std::int32_t>(songsPerFolder.value_or(0));
    }
    // The reverse case: keepFolders stored as true and "--per-folder 50" given leaves 50 with
    // keepFolders false. A given 0 does not touch keepFolders.
    if (songsPerFolder.value_or(0) > 0) stored.keepFolders = false;
    return stored;
}

}  // namespace velbrook
