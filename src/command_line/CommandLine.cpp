#include "command_line/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <set>

namespace velbrook {

namespace {

// The commands of a program that is the window as well, or the console program alone.
std::string UsageText(const std::string& program) {
    const bool window = program == "velbrook";
    std::string text = "Usage: ";
    if (window) text += program + "                  start the window\n       ";
    text += program + " fill [options]   fill the card as the window would, without a window\n";
    text += "       " + program + " shuffle [options]   give the card's songs a new play order\n";
    text += "       " + program + " drives [--json]  list the drive letters and the disks they name\n";
    text += "       " + program + " --help | --version\n\n";
    text += "Run '" + program + " fill --help' or '" + program + " shuffle --help' for their options.\n\n";
    text +=
        "Exit codes: 0 completed, 1 the run failed, 2 bad usage or a destination that is\n"
        "not allowed, 130 stopped (Ctrl-C).\n";
    return text;
}

}  // namespace

const char* const kFillHelpText =
    "fill [options]\n"
    "\n"
    "Fills the card with the window's stored settings; each option below overrides one.\n"
    "With nothing stored, give --source and --destination; the destination's songs are\n"
    "then deleted first, as the window does by default (--keep-old keeps them).\n"
    "\n"
    "  --source FOLDER           the music folder (a host path or a drive-letter text)\n"
    "  --destination FOLDER      the folder on the card\n"
    "  --exclude PATTERNS        paths to leave out, separated by \"/\" (wildcards * ? #)\n"
    "  --delete-old | --keep-old delete the destination's songs first, or keep them\n"
    "  --then nothing|quit|suspend|poweroff   after a completed run (default: nothing)\n"
    "  --fresh | --no-fresh      songs the card has not had go first\n"
    "  --safe-names | --no-safe-names   copy names the card refuses under safe names\n"
    "  --ascii-names | --no-ascii-names   names in ASCII only\n"
    "  --per-folder N            numbered folders of at most N songs (0: none)\n"
    "  --skip-companions | --no-skip-companions   leave out \"._\" files\n"
    "  --keep-free MB            room to leave free on the card\n"
    "  --playlist | --no-playlist   write Velbrook.m3u8 in the destination\n"
    "  --verify | --no-verify    read each copy back from the card and compare it\n"
    "  --keep-folders | --no-keep-folders   songs land at their paths below the source\n"
    "                            (Artist/Album/song.mp3); not with --per-folder\n"
    "  --albums | --no-albums    whole albums (folders of songs) in track order, each in\n"
    "                            a folder \"Artist - Album\" (\"001 Artist - Album\" with\n"
    "                            --per-folder; at its source path with --keep-folders)\n"
    "  --balance-artists | --no-balance-artists   every artist (first folder below the\n"
    "                            source) the same chance, however many songs or albums\n"
    "  --formats LIST            formats copied as they are: mp3,wma,m4a,ogg,opus,flac,wav\n"
    "                            (default mp3,wma)\n"
    "  --convert | --no-convert  convert the other formats to MP3 on the way\n"
    "  --bitrate N               the MP3s' constant bitrate: 128, 192, 256 or 320 kbit/s\n"
    "  --keep-art | --no-keep-art   keep the songs' cover art in the MP3s\n"
    "  --cache-mb N              room for converted songs kept on the computer (MB)\n"
    "  --save                    store what was given, as the window would\n"
    "  --seed N                  a repeatable draw\n"
    "  --dry-run                 tell which songs would be copied, in order; write nothing\n"
    "  --quiet                   print only errors (and the events, with --json)\n"
    "  --json                    one JSON object per line per event, on standard output\n"
    "\n"
    "The songs copied go to standard output, progress and errors to standard error.\n"
    "Exit codes: 0 completed, 1 the run failed, 2 bad usage or a destination that is\n"
    "not allowed, 130 stopped (Ctrl-C).\n";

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

const char* const kVersionText = "velbrook " VELBROOK_VERSION "\n";

namespace {

template <typename T>
T Number(const std::string& flag, const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
        throw UsageError(flag + " takes a number, not \"" + text + "\"");
    }
    return value;
}

Finishing FinishingNamed(const std::string& name) {
    static const std::map<std::string, Finishing> names = {{"nothing", Finishing::Nothing},
                                                           {"quit", Finishing::Quit},
                                                           {"suspend", Finishing::Suspend},
                                                           {"poweroff", Finishing::PowerOff}};
    const auto found = names.find(name);
    if (found == names.end()) throw UsageError("--then takes nothing, quit, suspend or poweroff, not \"" + name + "\"");
    return found->second;
}

void ParseFill(const std::vector<std::string>& arguments, FillRequest& fill) {
    using Setter = std::function<void(FillRequest&)>;
    static const std::map<std::string, Setter> switches = {
        {"--delete-old", [](FillRequest& f) { f.deleteOld = true; }},
        {"--keep-old", [](FillRequest& f) { f.deleteOld = false; }},
        {"--fresh", [](FillRequest& f) { f.freshSongs = true; }},
        {"--no-fresh", [](FillRequest& f) { f.freshSongs = false; }},
        {"--safe-names", [](FillRequest& f) { f.safeNames = true; }},
        {"--no-safe-names", [](FillRequest& f) { f.safeNames = false; }},
        {"--ascii-names", [](FillRequest& f) { f.asciiNames = true; }},
        {"--no-ascii-names", [](FillRequest& f) { f.asciiNames = false; }},
        {"--skip-companions", [](FillRequest& f) { f.skipCompanions = true; }},
        {"--no-skip-companions", [](FillRequest& f) { f.skipCompanions = false; }},
        {"--playlist", [](FillRequest& f) { f.playlist = true; }},
        {"--no-playlist", [](FillRequest& f) { f.playlist = false; }},
        {"--verify", [](FillRequest& f) { f.verify = true; }},
        {"--no-verify", [](FillRequest& f) { f.verify = false; }},
        {"--convert", [](FillRequest& f) { f.convert = true; }},
        {"--no-convert", [](FillRequest& f) { f.convert = false; }},
        {"--keep-folders", [](FillRequest& f) { f.keepFolders = true; }},
        {"--no-keep-folders", [](FillRequest& f) { f.keepFolders = false; }},
        {"--balance-artists", [](FillRequest& f) { f.balanceArtists = true; }},
        {"--no-balance-artists", [](FillRequest& f) { f.balanceArtists = false; }},
        {"--albums", [](FillRequest& f) { f.albums = true; }},
        {"--no-albums", [](FillRequest& f) { f.albums = false; }},
        {"--keep-art", [](FillRequest& f) { f.keepArt = true; }},
        {"--no-keep-art", [](FillRequest& f) { f.keepArt = false; }},
        {"--save", [](FillRequest& f) { f.save = true; }},
        {"--quiet", [](FillRequest& f) { f.output.quiet = true; }},
        {"--json", [](FillRequest& f) { f.output.json = true; }},
        {"--dry-run", [](FillRequest& f) { f.dryRun = true; }},
    };
    using ValueSetter = std::function<void(FillRequest&, const std::string&)>;
    static const std::map<std::string, ValueSetter> values = {
        {"--source", [](FillRequest& f, const std::string& v) { f.source = v; }},
        {"--destination", [](FillRequest& f, const std::string& v) { f.destination = v; }},
        {"--exclude", [](FillRequest& f, const std::string& v) { f.exclusions = v; }},
        {"--then", [](FillRequest& f, const std::string& v) { f.then = FinishingNamed(v); }},
        {"--per-folder",
         [](FillRequest& f, const std::string& v) {
             const auto songs = Number<std::int64_t>("--per-folder", v);
             if (songs > 1'000'000) throw UsageError("--per-folder takes at most 1000000 songs");
             f.songsPerFolder = static_cast<std::int32_t>(songs);
         }},
        {"--keep-free",
         [](FillRequest& f, const std::string& v) {
             const auto megabytes = Number<std::int64_t>("--keep-free", v);
             if (megabytes > 1'000'000) throw UsageError("--keep-free takes at most 1000000 MB");
             f.keepFreeMB = megabytes;
         }},
        {"--seed", [](FillRequest& f, const std::string& v) { f.seed = Number<std::uint64_t>("--seed", v); }},
        {"--formats",
         [](FillRequest& f, const std::string& v) {
             f.copiedFormats = ParseFormatList(v);
             if (!f.copiedFormats) {
                 throw UsageError("--formats takes a list of mp3, wma, m4a, ogg, opus, flac and wav, not \"" + v +
                                  "\"");
             }
         }},
        {"--bitrate",
         [](FillRequest& f, const std::string& v) {
             const auto bitrate = Number<std::int32_t>("--bitrate", v);
             if (std::ranges::find(kBitrates, bitrate) == std::end(kBitrates)) {
                 throw UsageError("--bitrate takes 128, 192, 256 or 320, not \"" + v + "\"");
             }
             f.bitrateKbps = bitrate;
         }},
        {"--cache-mb",
         [](FillRequest& f, const std::string& v) {
             const auto megabytes = Number<std::int64_t>("--cache-mb", v);
             if (megabytes > 1'000'000) throw UsageError("--cache-mb takes at most 1000000 MB");
             f.cacheMB = megabytes;
         }},
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (const auto found = switches.find(flag); found != switches.end()) {
            found->second(fill);
        } else if (const auto valued = values.find(flag); valued != values.end()) {
            if (i + 1 >= arguments.size()) throw UsageError(flag + " needs a value");
            valued->second(fill, arguments[++i]);
        } else {
            throw UsageError("unknown option \"" + flag + "\" for fill");
        }
    }
    if (fill.dryRun && fill.save) throw UsageError("--dry-run writes nothing, so it cannot --save");
    if (fill.keepFolders.value_or(false) && fill.songsPerFolder.value_or(0) > 0) {
        throw UsageError("--keep-folders and --per-folder exclude each other");
    }
}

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

// Qt's own options, which the window takes; every other word is a mistake.
bool IsQtOption(const std::string& word) {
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
    if (arguments.empty()) return line;
    const std::string& command = arguments[0];
    if (IsHelp(command) || command == "help") {
        line.command = CommandLine::Command::Help;
    } else if (command == "--version" || command == "-V") {
        line.command = CommandLine::Command::Version;
    } else if (command == "fill") {
        const bool help = std::any_of(arguments.begin() + 1, arguments.end(), IsHelp);
        line.command = help ? CommandLine::Command::FillHelp : CommandLine::Command::Fill;
        if (!help) ParseFill(arguments, line.fill);
    } else if (command == "shuffle") {
        const bool help = std::any_of(arguments.begin() + 1, arguments.end(), IsHelp);
        line.command = help ? CommandLine::Command::ShuffleHelp : CommandLine::Command::Shuffle;
        if (!help) ParseShuffle(arguments, line.shuffle);
    } else if (command == "drives") {
        line.command = CommandLine::Command::Drives;
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            if (arguments[i] != "--json") throw UsageError("unknown option \"" + arguments[i] + "\" for drives");
            line.json = true;
        }
    } else if (!IsQtOption(command)) {
        throw UsageError(command.starts_with("-") ? "unknown option \"" + command + "\""
                                                  : "unknown command \"" + command + "\"");
    }
    return line;
}

std::string TextFor(CommandLine::Command command, const std::string& program) {
    switch (command) {
        case CommandLine::Command::Help: return UsageText(program);
        case CommandLine::Command::FillHelp: return "Usage: " + program + " " + kFillHelpText;
        case CommandLine::Command::ShuffleHelp: return "Usage: " + program + " " + kShuffleHelpText;
        case CommandLine::Command::Version: return kVersionText;
        default: return {};
    }
}

RunOptions WithFlags(RunOptions stored, const FillRequest& request) {
    stored.freshSongs = request.freshSongs.value_or(stored.freshSongs);
    stored.safeNames = request.safeNames.value_or(stored.safeNames);
    stored.asciiNames = request.asciiNames.value_or(stored.asciiNames);
    stored.skipCompanions = request.skipCompanions.value_or(stored.skipCompanions);
    stored.playlist = request.playlist.value_or(stored.playlist);
    stored.verify = request.verify.value_or(stored.verify);
    stored.songsPerFolder = request.songsPerFolder.value_or(stored.songsPerFolder);
    stored.keepFreeMB = request.keepFreeMB.value_or(stored.keepFreeMB);
    stored.copiedFormats = request.copiedFormats.value_or(stored.copiedFormats);
    stored.convert = request.convert.value_or(stored.convert);
    stored.bitrateKbps = request.bitrateKbps.value_or(stored.bitrateKbps);
    stored.keepArt = request.keepArt.value_or(stored.keepArt);
    stored.cacheMB = request.cacheMB.value_or(stored.cacheMB);
    stored.balanceArtists = request.balanceArtists.value_or(stored.balanceArtists);
    stored.albums = request.albums.value_or(stored.albums);
    stored.keepFolders = request.keepFolders.value_or(stored.keepFolders);
    // One given on the command line turns the stored other off.
    if (request.keepFolders.value_or(false)) stored.songsPerFolder = request.songsPerFolder.value_or(0);
    if (request.songsPerFolder.value_or(0) > 0) stored.keepFolders = false;
    return stored;
}

}  // namespace velbrook
