/*
 * Turns the player chosen in a run's options into limits, and those limits into the settings the
 * run goes by. LimitsOf is the common source: a built-in player takes a constant table, Custom is
 * assembled from the options. ObeyingPlayer and ConversionOf start from its result, and
 * DescribeLimits puts a set of limits into words. A count of 0 means no limit, so two counts are
 * combined through Tighter and not by a plain minimum.
 */
#include "copy_engine/PlayerProfile.h"

#include <algorithm>
#include <cctype>

namespace velbrook {

namespace {

// Joins the formats' bits into one mask; constexpr, so that the constant tables below can use it.
constexpr std::uint32_t Bits(std::initializer_list<MusicFormat> formats) {
    std::uint32_t bits = 0;
    for (const MusicFormat format : formats) bits |= static_cast<std::uint32_t>(format);
    return bits;
}

// From the published limits of car head units: the strictest that many share.
constexpr PlayerLimits kCarStereo{
    .fileSystems = kFat32,
    .songsPerFolder = 255,
    .foldersInAll = 999,
    .folderDepth = 8,
    .nameBytes = 64,
    .characters = NameCharacters::Ascii,
    .playlistEntries = 250,
    .playlistBytes = 20000,
    .playlists = 32,
    .id3v23Latin1 = true,
    .artSide = 500,
    .artKB = 200,
    .baselineArt = true,
    .formats = Bits({MusicFormat::Mp3, MusicFormat::Wma}),
};

// Rockbox reads FAT, lists 400 entries of a folder and 10,000 songs of a
// playlist unless told otherwise, and decodes no progressive JPEG.
constexpr PlayerLimits kRockbox{
    .fileSystems = kFat16 | kFat32,
    .songsPerFolder = 400,
    .playlistEntries = 10000,
    .baselineArt = true,
};

// Android's own decoders play no WMA.
constexpr PlayerLimits kAndroid{
    .formats = Bits({MusicFormat::Mp3, MusicFormat::Aac, MusicFormat::Vorbis, MusicFormat::Opus, MusicFormat::Flac,
                     MusicFormat::Wav}),
};

constexpr PlayerLimits kNoLimits{};

std::uint32_t FileSystemsOf(FileSystemChoice choice) {
    switch (choice) {
        case FileSystemChoice::Fat32: return kFat32;
        case FileSystemChoice::Fat: return kFat16 | kFat32;
        case FileSystemChoice::FatAndExfat: return kFat16 | kFat32 | kExfat;
        case FileSystemChoice::Any: break;
    }
    // Reached for Any and also for a stored number that matches no case, since LimitsOf casts the
    // option without checking it.
    return kAnyFileSystem;
}

// The tighter of two limits, 0 being none.
std::int32_t Tighter(std::int32_t a, std::int32_t b) {
    // A plain minimum would let 0 win and lose the real limit: 0 and 255 give 255, as do 400 and
    // 255.
    if (a == 0) return b;
    if (b == 0) return a;
    return std::min(a, b);
}

}  // namespace

std::string FileSystemsIn(std::uint32_t systems) {
    std::string text;
    // kOtherFileSystems has no name in this list, so a set with only that bit gives an empty text.
    for (const auto& [bit, name] : {std::pair{kFat16, "FAT16"}, {kFat32, "FAT32"}, {kExfat, "exFAT"}}) {
        if ((systems & bit) == 0) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

std::string CharactersIn(NameCharacters characters) {
    switch (characters) {
        case NameCharacters::Latin1: return "in Latin-1";
        case NameCharacters::Ascii: return "in ASCII";
        case NameCharacters::Plain: return "of A-Z, 0-9 and _ only";
        case NameCharacters::Any: break;
    }
    return {};
}

namespace {

// "at most 255 songs in a folder"; empty for no limit.
std::string AtMost(std::int32_t limit, const char* what) {
    return limit > 0 ? "at most " + std::to_string(limit) + " " + what : std::string{};
}

// Drops empty clauses, so callers can pass the result of AtMost without testing it, and puts "; "
// only between clauses.
void AddClause(std::string& text, const std::string& clause) {
    if (clause.empty()) return;
    text += text.empty() ? "" : "; ";
    text += clause;
}

}  // namespace

// The reference stays valid for the whole program, as it points to a constant at namespace scope.
// Custom gets no limits here because its own are in the options, which only LimitsOf sees.
const PlayerLimits& BuiltInLimits(Player player) {
    switch (player) {
        case Player::CarStereo: return kCarStereo;
        case Player::Rockbox: return kRockbox;
        case Player::Android: return kAndroid;
        case Player::Any:
        case Player::Custom: break;
    }
    return kNoLimits;
}

PlayerLimits LimitsOf(const RunOptions& options) {
    const auto player = static_cast<Player>(options.player);
    // A stored number that names no player goes this way too and ends with no limits.
    if (player != Player::Custom) return BuiltInLimits(player);
    // The formats stay at the default of all: a Custom player's choice of formats is already in
    // copiedFormats, so ObeyingPlayer has nothing more to mask out.
    PlayerLimits limits;
    limits.songsPerFolder = options.songsPerFolder;
    limits.foldersInAll = options.maxFolders;
    limits.nameBytes = options.maxNameBytes;
    limits.characters = static_cast<NameCharacters>(options.nameCharacters);
    limits.playlistEntries = options.maxPlaylistEntries;
    limits.playlistBytes = options.maxPlaylistBytes;
    limits.filesInAll = options.maxSongs;
    limits.countsOtherFiles = options.countOtherFiles;
    limits.folderDepth = options.maxLevels;
    limits.playlists = options.maxPlaylists;
    limits.id3v23Latin1 = options.safeTags;
    limits.artSide = options.maxArtSide;
    limits.artKB = options.maxArtKB;
    limits.baselineArt = limits.artSide > 0 || limits.artKB > 0;
    limits.fileSystems = FileSystemsOf(static_cast<FileSystemChoice>(options.fileSystems));
    return limits;
}

std::int32_t PlaylistFiles(const PlayerLimits& limits) {
    // Without both an entry limit and a limit on files, the number of playlists cannot be worked
    // out, and room is kept for one.
    std::int32_t files = 1;
    if (limits.playlistEntries > 0 && limits.filesInAll > 0) {
        // Rounds up, so that a remainder gets a playlist of its own: 1000 files at 250 entries
        // need 4, 1001 need 5.
        files = (limits.filesInAll + limits.playlistEntries - 1) / limits.playlistEntries;
    }
    // The player's own limit on playlists may lower the count: 5 needed with 3 allowed gives 3.
    return Tighter(files, limits.playlists);
}

// Works on a copy, so the caller's options keep the user's choices. The player only tightens them:
// flags are switched on and not off, and format bits are removed and not added.
RunOptions ObeyingPlayer(RunOptions options) {
    const PlayerLimits limits = LimitsOf(options);
    // Songs at their source paths stay there; a player's folder limit cannot number them.
    if (!options.keepFolders) options.songsPerFolder = Tighter(options.songsPerFolder, limits.songsPerFolder);
    // Relies on the order of NameCharacters: Ascii and the sets numbered above it ask for ASCII
    // names. A set inserted into that enum must respect this.
    if (limits.characters >= NameCharacters::Ascii) options.asciiNames = true;
    if (limits.id3v23Latin1) options.safeTags = true;
    options.copiedFormats &= limits.formats;
    return options;
}

// Overrides only what the player limits; a side or size of 0 keeps the default ArtLimits was made
// with.
ArtLimits ArtOf(const PlayerLimits& limits) {
    ArtLimits art;
    if (limits.artSide > 0) art.side = limits.artSide;
    if (limits.artKB > 0) art.kb = limits.artKB;
    return art;
}

// The values are matched to ConversionSettings by position, so their order must follow its
// members. The cache goes from megabytes to bytes in 64 bits: the default 2048 becomes 2147483648,
// which a 32-bit integer could not hold.
ConversionSettings ConversionOf(const RunOptions& options) {
    return {options.bitrateKbps,
            options.keepArt,
            options.cacheMB << 20,
            ArtOf(LimitsOf(options)),
            options.levelLoudness != static_cast<std::int32_t>(LevelLoudness::Off),
            options.loudnessTarget};
}

bool ReadsFileSystem(const PlayerLimits& limits, const std::string& name) {
    if (name.empty()) return true;
    // Stands for a name that none of the tests below knows, such as NTFS; such a card is read only
    // by a player with the kOtherFileSystems bit.
    std::uint32_t bits = kOtherFileSystems;
    // "FAT" alone does not tell which kind it is, so a player that reads either one matches.
    if (name == "FAT") bits = kFat16 | kFat32;
    if (name == "FAT12" || name == "FAT16") bits = kFat16;
    if (name == "FAT32") bits = kFat32;
    if (name == "exFAT") bits = kExfat;
    return (limits.fileSystems & bits) != 0;
}

std::string DescribeLimits(const PlayerLimits& limits) {
    std::string text;
    // A player with the kOtherFileSystems bit reads more than FileSystemsIn can name, so it gets
    // no clause.
    if ((limits.fileSystems & kOtherFileSystems) == 0) AddClause(text, "reads " + FileSystemsIn(limits.fileSystems));
    AddClause(text, AtMost(limits.songsPerFolder, "songs in a folder"));
    AddClause(text, AtMost(limits.foldersInAll, "folders"));
    AddClause(text, AtMost(limits.folderDepth, "folder levels"));
    AddClause(text, AtMost(limits.filesInAll, limits.countsOtherFiles ? "files of any kind" : "songs"));
    // Size and characters share one clause, and either may be absent. The car stereo gets "names
    // at most 64 bytes, in ASCII".
    std::string names = AtMost(limits.nameBytes, "bytes");
    if (limits.characters != NameCharacters::Any)
        names += (names.empty() ? "" : ", ") + CharactersIn(limits.characters);
    if (!names.empty()) AddClause(text, "names " + names);
    // Built in the same way: "playlists of at most 250 songs and at most 20000 bytes" for the car
    // stereo.
    std::string playlists = AtMost(limits.playlistEntries, "songs");
    if (limits.playlistBytes > 0)
        playlists += (playlists.empty() ? "" : " and ") + AtMost(limits.playlistBytes, "bytes");
    if (!playlists.empty()) AddClause(text, "playlists of " + playlists);
    AddClause(text, AtMost(limits.playlists, "playlists"));
    if (limits.id3v23Latin1) AddClause(text, "tags as ID3v2.3, in Latin-1 where the text fits");
    // Up to three parts. Rockbox limits neither side nor size, so its clause is just "cover art
    // baseline JPEG only".
    std::string art = AtMost(limits.artSide, "pixels a side");
    if (limits.artKB > 0) art += (art.empty() ? "" : " and ") + AtMost(limits.artKB, "KB");
    if (limits.baselineArt) art += (art.empty() ? "" : ", ") + std::string("baseline JPEG only");
    if (!art.empty()) AddClause(text, "cover art " + art);
    if (limits.formats != kAllFormats) {
        std::string formats;
        // Spaces out the comma-separated list and puts its letters in capitals.
        for (const char c : FormatList(limits.formats)) {
            formats += c == ',' ? std::string(", ") : std::string(1, static_cast<char>(std::toupper(c)));
        }
        AddClause(text, "plays " + formats);
    }
    // An empty text means that no limit added a clause.
    return text.empty() ? "no limits" : text;
}

}  // namespace velbrook
