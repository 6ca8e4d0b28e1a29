/*
 * Keeps the options in one constant array, a row for each, and turns a value between three forms:
 * a field of RunOptions, a 64-bit number and the stored text. The number is the middle form. A
 * row's get and set move it from and to the field, StoredText and StoredValue from and to the
 * text, and NamedValue finds it from a name. The setters check no range, so a text has to pass
 * through StoredValue before its number goes into the options. The array lives as long as the
 * program, and so do the spans and references handed out.
 */
#include "settings/OptionTable.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>
#include <type_traits>

namespace velbrook {

namespace {

// The largest count of songs per folder and of megabytes, as the dialog offers them.
constexpr std::int64_t kLargestCount = 1'000'000;

// Field is a pointer to a member of RunOptions, given as a template argument. Each field thus gets
// a plain function of its own, whose address fits OptionRow::get; a lambda that captured the
// member would not convert to that pointer.
template <auto Field>
std::int64_t Get(const RunOptions& options) {
    // The cast is explicit so that it also serves a field of a scoped enumeration, which does not
    // turn into a number by itself.
    return static_cast<std::int64_t>(options.*Field);
}

// The counterpart of Get, for OptionRow::set. The value has to be within the row's range or list
// already, since nothing is checked or reported here.
template <auto Field>
void Set(RunOptions& options, std::int64_t value) {
    using Value = std::remove_cvref_t<decltype(options.*Field)>;
    // The type of options.*Field is a reference, which has to be stripped before it can be cast
    // to. For a named choice the cast takes the place in the list as the field's own number:
    // "album" in kLevelings is place 2, so the field gets its type's value 2.
    options.*Field = static_cast<Value>(value);
}

// Builds the row of an on/off option. Field cannot be deduced from the arguments, so each use
// names it, and get and set are then sure to work on the same field.
template <auto Field>
constexpr OptionRow Switch(SettingNumber number, bool on, const char* flag, const char* help, const char* objectName,
                           const char* label) {
    // The values go in by position and must follow the order of OptionRow's members. Neighbours of
    // the same type, such as the default, the lowest and the highest, could be swapped without an
    // error from the compiler.
    return {number, OptionKind::Switch, on ? 1 : 0, 0,           1,          {}, {}, flag, "", "",
            help,   objectName,         label,      &Get<Field>, &Set<Field>};
}

// A share in percent, from 1 to 100.
template <auto Field>
constexpr OptionRow Percent(SettingNumber number, std::int64_t fallback, const char* flag, const char* help,
                            const char* objectName, const char* label) {
    // The kind is Count, so a share is stored and checked as a plain number; only the range and
    // the unit differ. The lowest is 1, so a stored "0" is refused here, though a row made by
    // Count takes it.
    return {number, OptionKind::Count, fallback, 1,           100,        {}, {}, flag, "PERCENT", "%",
            help,   objectName,        label,    &Get<Field>, &Set<Field>};
}

// Builds the row of a number from 0 to kLargestCount. Many of these rows use 0 for no limit, as
// their help says, so 0 has to stay within the range.
template <auto Field>
constexpr OptionRow Count(SettingNumber number, std::int64_t fallback, const char* flag, const char* valueName,
                          const char* unit, const char* help, const char* objectName, const char* label) {
    // The unit ends up in AllowedValues's text: with "songs" it reads "takes at most 1000000
    // songs".
    return {number, OptionKind::Count, fallback, 0,           kLargestCount, {}, {}, flag, valueName, unit,
            help,   objectName,        label,    &Get<Field>, &Set<Field>};
}

// Builds the row of a choice made by name. There is no parameter for the default: it is place 0,
// so the first entry of the list is what a user starts with, "any" for the player and "off" for
// the leveling.
template <auto Field>
constexpr OptionRow Named(SettingNumber number, std::span<const NamedChoice> named, const char* flag,
                          const char* valueName, const char* help, const char* objectName, const char* label) {
    // The highest value is the last place in the list: four entries give 0 to 3. The size is cast
    // before 1 is taken off, so an empty list would give -1, a range that holds nothing, and not a
    // huge unsigned number.
    return {number,
            OptionKind::Named,
            0,
            0,
            static_cast<std::int64_t>(named.size()) - 1,
            {},
            named,
            flag,
            valueName,
            "",
            help,
            objectName,
            label,
            &Get<Field>,
            &Set<Field>};
}

// The place in the list is what gets stored and what Set casts to the field's type: "car" is 1,
// "custom" is 4. Putting an entry in the middle or reordering them would change the meaning of
// settings already stored, and the order has to agree with the numbers of the field's type.
constexpr NamedChoice kPlayers[] = {{"any", "Any player"},
                                    {"car", "Car stereo \u2014 common limits"},
                                    {"rockbox", "Rockbox player"},
                                    {"android", "Phone (Android)"},
                                    {"custom", "Custom"}};

// Places count here as well: "plain" is stored as "3". The names are matched exactly on lookup and
// are also listed by AllowedValues, while the titles can change without touching stored values.
constexpr NamedChoice kNameCharacters[] = {{"any", "Any"},
                                           {"latin1", "Latin-1 (Western European letters)"},
                                           {"ascii", "ASCII"},
                                           {"plain", "A\u2013Z, 0\u20139 and _ only"}};

// "fat" is place 2 and "fat-exfat" place 3, the numbers that reach RunOptions::fileSystems.
constexpr NamedChoice kFileSystemChoices[] = {
    {"any", "Any"}, {"fat32", "FAT32 only"}, {"fat", "FAT16 and FAT32"}, {"fat-exfat", "FAT16, FAT32 and exFAT"}};

// "off" has to stay first, since the first entry is the default of a named choice.
constexpr NamedChoice kLevelings[] = {
    {"off", "Off"}, {"track", "Each song alone"}, {"album", "By album (an album's songs keep their levels)"}};

// The order of the rows is the order of the help, and nothing looks a row up by its position:
// OptionRowOf goes by number. A new option therefore may stand anywhere, but needs a setting
// number of its own, because a second row with the same number would not be found. In the rows for
// the bitrate and the loudness target the lowest and highest are both 0 and play no part, as
// StoredValue checks a choice against its list. The rows written out in full name their field
// twice, in Get and in Set, and the two must agree.
constexpr OptionRow kRows[] = {
    Switch<&RunOptions::freshSongs>(kFreshSongsSetting, true, "--fresh", "songs the card has not had go first",
                                    "chkFreshSongs", "&Fresh songs: songs this card has not had yet go first"),
    Switch<&RunOptions::safeNames>(kSafeNamesSetting, true, "--safe-names",
                                   "copy names the card refuses under safe names", "chkSafeNames",
                                   "Card-&safe names: copy a song whose name the card refuses under a safe name"),
    Switch<&RunOptions::asciiNames>(kAsciiNamesSetting, false, "--ascii-names", "names in ASCII only", "chkAsciiNames",
                                    "&ASCII-only names (for players that show no other letters)"),
    Count<&RunOptions::songsPerFolder>(kSongsPerFolderSetting, 0, "--per-folder", "N", "songs",
                                       "numbered folders of at most N songs (0: none)", "txtSongsPerFolder",
                                       "Songs in &numbered folders 001, 002, … of at most"),
    Switch<&RunOptions::skipCompanions>(kSkipCompanionsSetting, true, "--skip-companions", "leave out \"._\" files",
                                        "chkSkipCompanions", "Skip &companion files (._ files of macOS)"),
    Count<&RunOptions::keepFreeMB>(kKeepFreeMBSetting, 0, "--keep-free", "MB", "MB", "room to leave free on the card",
                                   "txtKeepFreeMB", "&Keep free on the card:"),
    Percent<&RunOptions::refreshPercent>(kRefreshPercentSetting, 25, "--refresh",
                                         "delete only this share of the songs earlier fills put on\n"
                                         "the card, the oldest fill's first, and fill the room freed",
                                         "txtRefreshPercent", "A re&fresh replaces:"),
    Switch<&RunOptions::playlist>(kPlaylistSetting, false, "--playlist", "write Velbrook.m3u8 in the destination",
                                  "chkPlaylist", "Write a &playlist, Velbrook.m3u8, in the destination folder"),
    Switch<&RunOptions::verify>(kVerifySetting, false, "--verify", "read each copy back from the card and compare it",
                                "chkVerify", "&Verify copies: read each one back from the card"),
    Switch<&RunOptions::safeTags>(kSafeTagsSetting, false, "--safe-tags",
                                  "rewrite copied MP3s' tags on the card as ID3v2.3 that every\n"
                                  "player reads (the songs themselves stay as they are)",
                                  "chkSafeTags", "Player-safe &tags on copied MP3s: ID3v2.3, as old players read them"),
    Switch<&RunOptions::keepFolders>(kKeepFoldersSetting, false, "--keep-folders",
                                     "songs land at their paths below the source\n"
                                     "(Artist/Album/song.mp3); not with --per-folder",
                                     "chkKeepFolders",
                                     "Keep the source's fol&ders on the card (Artist/Album/song.mp3)"),
    Switch<&RunOptions::albums>(kAlbumsSetting, false, "--albums",
                                "whole albums (folders of songs) in track order, each in\n"
                                "a folder \"Artist - Album\" (\"001 Artist - Album\" with\n"
                                "--per-folder; at its source path with --keep-folders)",
                                "chkAlbums", "&Whole albums in track order, each in a folder of its own"),
    Switch<&RunOptions::balanceArtists>(kBalanceArtistsSetting, false, "--balance-artists",
                                        "every artist (first folder below the\n"
                                        "source) the same chance, however many songs or albums",
                                        "chkBalanceArtists",
                                        "Artists in &balance: every artist the same chance, however many songs they "
                                        "have"),
    Switch<&RunOptions::weighRatings>(kWeighRatingsSetting, false, "--weight-ratings",
                                      "a song's chance grows with its rating (unrated 1,\n"
                                      "0 stars 0, 1: 1, 2: 2, 3: 3, 4: 5, 5: 8); fresh songs still go first",
                                      "chkWeightRatings",
                                      "&Ratings in the draw: unrated 1, 0\u2605 0, 1\u2605 1, 2\u2605 2, 3\u2605 3, "
                                      "4\u2605 5, 5\u2605 8 chances"),
    {kFormatsSetting,
     OptionKind::Formats,
     kMp3AndWma,
     1,
     kAllFormats,
     {},
     {},
     "--formats",
     "LIST",
     "",
     "formats copied as they are: mp3,wma,m4a,ogg,opus,flac,wav\n(default mp3,wma)",
     "grpFormats",
     "Music files copied as they are",
     &Get<&RunOptions::copiedFormats>,
     &Set<&RunOptions::copiedFormats>},
    Switch<&RunOptions::convert>(kConvertSetting, false, "--convert", "convert the other formats to MP3 on the way",
                                 "chkConvert", "Convert the other formats to &MP3 at"),
    {kBitrateSetting,
     OptionKind::Choice,
     192,
     0,
     0,
     kBitrates,
     {},
     "--bitrate",
     "N",
     "",
     "the MP3s' constant bitrate: 128, 192, 256 or 320 kbit/s",
     "cmbBitrate",
     "",
     &Get<&RunOptions::bitrateKbps>,
     &Set<&RunOptions::bitrateKbps>},
    Switch<&RunOptions::keepArt>(kKeepArtSetting, false, "--keep-art", "keep the songs' cover art in the MP3s",
                                 "chkKeepArt",
                                 "Keep the songs' cover a&rt (some car stereos skip songs with large art)"),
    Named<&RunOptions::levelLoudness>(kLevelLoudnessSetting, kLevelings, "--level-loudness", "MODE",
                                      "even loudness on the card, applied to the audio: off,\n"
                                      "track or album (copied MP3s by their frames' gain,\n"
                                      "converted songs as they are encoded)",
                                      "cmbLevelLoudness", "Even &loudness:"),
    {kLoudnessTargetSetting,
     OptionKind::Choice,
     -18,
     0,
     0,
     kLoudnessTargets,
     {},
     "--loudness-target",
     "LUFS",
     "",
     "the loudness songs are leveled to, from -23 to -14 LUFS\n(default -18)",
     "cmbLoudnessTarget",
     "",
     &Get<&RunOptions::loudnessTarget>,
     &Set<&RunOptions::loudnessTarget>},
    Count<&RunOptions::cacheMB>(kCacheMBSetting, 2048, "--cache-mb", "N", "MB",
                                "room for converted songs kept on the computer (MB)", "txtCacheMB",
                                "Converted songs kept on this computer, at m&ost:"),
    Named<&RunOptions::player>(kPlayerSetting, kPlayers, "--profile", "NAME",
                               "the player the card is filled for, whose limits the run\n"
                               "obeys: any, car, rockbox, android or custom",
                               "cmbPlayer", "Pla&yer:"),
    Count<&RunOptions::maxFolders>(kMaxFoldersSetting, 0, "--max-folders", "N", "folders",
                                   "custom player: numbered folders in all (0: no limit)", "txtMaxFolders",
                                   "Numbered folders in all, at most:"),
    Count<&RunOptions::maxNameBytes>(kMaxNameBytesSetting, 0, "--max-name-bytes", "N", "bytes",
                                     "custom player: the longest name, in bytes (0: any)", "txtMaxNameBytes",
                                     "Names of at most (bytes):"),
    Named<&RunOptions::nameCharacters>(kNameCharactersSetting, kNameCharacters, "--name-characters", "SET",
                                       "custom player: the characters of names: any, latin1,\n"
                                       "ascii or plain (A-Z, 0-9 and _)",
                                       "cmbNameCharacters", "Characters in names:"),
    Count<&RunOptions::maxPlaylistEntries>(kMaxPlaylistEntriesSetting, 0, "--max-playlist-entries", "N", "songs",
                                           "custom player: songs in a playlist (0: any)", "txtMaxPlaylistEntries",
                                           "Songs in a playlist, at most:"),
    Count<&RunOptions::maxPlaylistBytes>(kMaxPlaylistBytesSetting, 0, "--max-playlist-bytes", "N", "bytes",
                                         "custom player: a playlist's size, in bytes (0: any)", "txtMaxPlaylistBytes",
                                         "A playlist's size, at most (bytes):"),
    Count<&RunOptions::maxSongs>(kMaxSongsSetting, 0, "--max-songs", "N", "songs",
                                 "custom player: songs in the destination in all (0: any)", "txtMaxSongs",
                                 "Songs in all, at most:"),
    Count<&RunOptions::maxLevels>(kMaxLevelsSetting, 0, "--max-levels", "N", "levels",
                                  "custom player: folder levels below the card's root (0: any)", "txtMaxLevels",
                                  "Folder levels, at most:"),
    Count<&RunOptions::maxPlaylists>(kMaxPlaylistsSetting, 0, "--max-playlists", "N", "playlists",
                                     "custom player: playlists it reads (0: any)", "txtMaxPlaylists",
                                     "Playlists, at most:"),
    Count<&RunOptions::maxArtSide>(
        kMaxArtSideSetting, 0, "--max-art-side", "N", "pixels",
        "custom player: cover art's largest side, in pixels\n(0: any; either art limit makes "
        "it a baseline JPEG)",
        "txtMaxArtSide", "Cover art's side, at most (pixels):"),
    Count<&RunOptions::maxArtKB>(kMaxArtKBSetting, 0, "--max-art-kb", "N", "KB",
                                 "custom player: cover art's size, in KB (0: any)", "txtMaxArtKB",
                                 "Cover art's size, at most (KB):"),
    Named<&RunOptions::fileSystems>(kFileSystemsSetting, kFileSystemChoices, "--file-systems", "SET",
                                    "custom player: the card file systems it reads: any,\n"
                                    "fat32, fat (FAT16 and FAT32) or fat-exfat",
                                    "cmbFileSystems", "File systems it reads:"),
    Switch<&RunOptions::countOtherFiles>(kCountOtherFilesSetting, false, "--count-other-files",
                                         "custom player: files that are not songs count towards\n"
                                         "--max-songs",
                                         "chkCountOtherFiles",
                                         "Files that are not songs count towards the songs in all"),
};

// "a, b or c"
std::string Listed(const std::vector<std::string>& words, const char* last) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Nothing goes before the first word, the last word gets " or " or " and ", and the others
        // a comma. 128, 192, 256, 320 become "128, 192, 256 or 320"; a single word stands alone,
        // and an empty list gives an empty text.
        if (i > 0) text += i + 1 == words.size() ? std::string(" ") + last + " " : ", ";
        text += words[i];
    }
    return text;
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kRows; }

// Finds the row by a walk through the table. Some setting numbers have no row, for example
// kSourceFolderSetting and kPinnedSetting, and asking for one of these throws std::out_of_range,
// so callers must pass a number the table holds.
const OptionRow& OptionRowOf(SettingNumber number) {
    const auto found = std::ranges::find(kRows, number, &OptionRow::number);
    if (found == std::end(kRows)) throw std::out_of_range("no option is stored as value " + std::to_string(number));
    return *found;
}

RunOptions DefaultRunOptions() {
    RunOptions options;
    // Each default goes through the row's own setter, so the table decides and overrides whatever
    // RunOptions sets for that field itself. A field without a row keeps its initial value.
    for (const OptionRow& row : kRows) row.set(options, row.defaultValue);
    return options;
}

// The inverse of StoredValue: for a value within the row's limits, the text written here has to be
// one that StoredValue reads back as the same number. A change to one needs the matching change to
// the other.
std::string StoredText(const OptionRow& row, std::int64_t value) {
    switch (row.kind) {
        // Any number but 0 counts as on, so the text is one of the two that StoredValue accepts.
        case OptionKind::Switch: return value != 0 ? "1" : "0";
        case OptionKind::Formats: return FormatList(static_cast<std::uint32_t>(value));
        case OptionKind::Count:
        case OptionKind::Choice:
        case OptionKind::Named: break;
    }
    // Counts, choices and named choices share the decimal form. A named choice is stored by its
    // place and not its name, and a loudness target keeps its minus sign: "-18".
    return std::to_string(value);
}

// Reads strictly: a text is either taken whole or gives no value, and the caller decides what to
// use in its place.
std::optional<std::int64_t> StoredValue(const OptionRow& row, std::string_view text) {
    // The formats are stored as a list of words, so they have to branch off before the number is
    // parsed.
    if (row.kind == OptionKind::Formats) return ParseFormatList(text);
    if (row.kind == OptionKind::Switch) {
        if (text == "1") return 1;
        if (text == "0") return 0;
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed. The error covers an empty text, one that starts with no number and
    // one too large for 64 bits; the end pointer covers a number with something after it, as in
    // "25x". from_chars skips no spaces and takes no plus sign, so " 25" and "+25" are refused
    // too.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (row.kind == OptionKind::Choice) {
        // A choice has to be in its list: for the bitrate "192" passes and "200" does not.
        if (std::ranges::find(row.choices, value) == row.choices.end()) return std::nullopt;
    } else if (value < row.lowest || value > row.highest) {
        // Counts and named choices are held to their range, both ends included. For a named choice
        // of four entries "3" passes and "4" gives none, which keeps a place beyond the list from
        // being cast into the field.
        return std::nullopt;
    }
    return value;
}

// Adding 2 to the pointer skips the leading "--", so "--fresh" gives "fresh" and then
// "--no-fresh". The flag has to begin with those two dashes.
std::string OffFlag(const OptionRow& row) { return std::string("--no-") + (row.flag + 2); }

// Builds the text from the row itself, so it follows the lists and limits when they change.
std::string AllowedValues(const OptionRow& row) {
    std::vector<std::string> words;
    switch (row.kind) {
        // A switch takes no value, so there is nothing to say and the text is empty.
        case OptionKind::Switch: return {};
        // Only the upper limit is named; a share's lowest value of 1 does not show in this text.
        case OptionKind::Count: return "takes at most " + std::to_string(row.highest) + " " + row.unit;
        case OptionKind::Choice:
            for (const std::int32_t choice : row.choices) words.push_back(std::to_string(choice));
            return "takes " + Listed(words, "or");
        case OptionKind::Formats:
            for (const MusicFormat format : kFormatOrder) words.emplace_back(FormatName(format));
            return "takes a list of " + Listed(words, "and");
        case OptionKind::Named:
            for (const NamedChoice& choice : row.named) words.emplace_back(choice.name);
            return "takes " + Listed(words, "or");
    }
    return {};
}

// Gives the place of the name, the same number StoredText writes: "rockbox" among the players
// gives 2. Letter case counts. A row of another kind has an empty list and so gives none.
std::optional<std::int64_t> NamedValue(const OptionRow& row, std::string_view name) {
    const auto found =
        std::ranges::find(row.named, name, [](const NamedChoice& c) { return std::string_view(c.name); });
    if (found == row.named.end()) return std::nullopt;
    // The distance from the start of the list is the value itself, which is why the entries hold
    // no numbers of their own.
    return found - row.named.begin();
}

}  // namespace velbrook
