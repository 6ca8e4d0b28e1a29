/*
 * Walks a card folder by folder through one hold and lists where its contents go past a player's
 * limits. CheckCard runs a CardChecker once: first the file system, then the recursive walk, which
 * adds up folders, songs, other files and playlists, and last the totals, which need those counts.
 * Findings go through Problem into one list, sorted by folder at the end. A count or size limit of
 * 0 switches its check off. FormatCardCheck turns the outcome into text and relies on the sorted
 * order to print a folder's heading once.
 */
#include "copy_engine/CardCheck.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "common/PathText.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/SongFormats.h"
#include "platform/FileError.h"

namespace velbrook {

namespace {

// A playlist read past this is counted by its length alone.
constexpr std::int64_t kLongestPlaylistRead = 16 * 1024 * 1024;

// The singular is for exactly 1, so an empty card reads "0 songs".
std::string Count(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool EndsWith(std::string_view name, std::string_view ending) {
    return name.size() >= ending.size() && EqualsIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

bool IsPlaylistName(std::string_view name) {
    return EndsWith(name, ".m3u") || EndsWith(name, ".m3u8") || EndsWith(name, ".pls");
}

std::string_view FormatTitle(MusicFormat format) {
    switch (format) {
        case MusicFormat::Mp3: return "MP3";
        case MusicFormat::Wma: return "WMA";
        case MusicFormat::Aac: return "AAC";
        case MusicFormat::Vorbis: return "Ogg Vorbis";
        case MusicFormat::Opus: return "Opus";
        case MusicFormat::Flac: return "FLAC";
        case MusicFormat::Wav: return "WAV";
    }
    // The switch has no default, so a compiler can warn when a new format lacks a title; this
    // covers a value outside the listed ones.
    return "?";
}

// The songs a playlist lists: M3U's lines that are not comments, PLS's FileN= lines.
std::int64_t PlaylistEntries(std::string_view text, bool pls) {
    std::int64_t entries = 0;
    // Skips a UTF-8 byte order mark, which would otherwise hide a # or a File key at the start of
    // the first line.
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (pls) {
            // Both the prefix and the equals sign are needed: File1=a.mp3 counts, while
            // [playlist], Title1= and Length1= do not. The number after File is not looked at.
            if (StartsWithIgnoringCase(line, "file") && line.find('=') != std::string_view::npos) ++entries;
        } else if (!line.empty() && line.front() != '#') {
            ++entries;
        }
        // When the last line has no line break, end is the text's size, so start passes it and the
        // loop stops.
        start = end + 1;
    }
    return entries;
}

// One check of one card. Run moves the outcome out, so an instance serves a single run; the limits
// are held by reference and must outlive it.
class CardChecker {
public:
    // The hold is taken here, outside the try in Run, so an exception from HoldDestination reaches
    // the caller of CheckCard and does not become the outcome's failure text.
    CardChecker(WindowsApi& api, const std::string& destination, const PlayerLimits& limits, TagReader* tags)
        : api_(api), limits_(limits), tags_(tags), hold_(api.HoldDestination(destination)) {
        outcome_.destination = destination;
    }

    CardCheckOutcome Run() {
        const std::string& destination = outcome_.destination;
        CheckFileSystem();
        // The walk's depth counts from the card's root, not from the destination: for E:\Music it
        // starts at 1 and a folder inside is at 2.
        const auto levels = NamesBelow(destination, DriveRoot(destination));
        try {
            CheckFolder(destination, levels ? static_cast<std::int32_t>(levels->size()) : 0);
        } catch (const FileError& error) {
            // Counts and problems gathered before the failure stay in the outcome, and CheckTotals
            // below still tests those partial counts.
            outcome_.failure = "The card cannot be read.\r\n" + std::string(error.what());
        }
        CheckTotals();
        // Folder by folder: a folder's own problems first, then its entries', in the order read.
        std::stable_sort(outcome_.problems.begin(), outcome_.problems.end(),
                         [](const CardProblem& a, const CardProblem& b) {
                             // False sorts before true, so a problem without a name leads its
                             // folder. This is needed because CheckFolder finds too many songs
                             // only after it has reported on the files; the stable sort keeps the
                             // order among equals.
                             return std::pair(a.folder, !a.name.empty()) < std::pair(b.folder, !b.name.empty());
                         });
        return std::move(outcome_);
    }

private:
    void Problem(const std::string& folder, const std::string& name, std::string text) {
        outcome_.problems.push_back({folder, name, std::move(text)});
    }

    void CheckFileSystem() {
        outcome_.fileSystem = api_.FileSystemName(DriveRoot(outcome_.destination));
        if (ReadsFileSystem(limits_, outcome_.fileSystem)) return;
        Problem(outcome_.destination, {},
                "the card is " + outcome_.fileSystem + "; the player reads " + FileSystemsIn(limits_.fileSystems));
    }

    // `depth`: the folder's level below the card's root.
    void CheckFolder(const std::string& folder, std::int32_t depth) {
        const FolderListing listing = hold_->ListFolder(folder);
        const std::string inside = WithTrailingBackslash(folder);
        // A folder past the limit is reported and still walked, so its songs stay in the totals.
        // With a limit of 2, a folder at depth 3 and one inside it at depth 4 each get a problem.
        if (limits_.folderDepth > 0 && depth > limits_.folderDepth) {
            Problem(folder, {},
                    "lies " + Count(depth, "folder level", "folder levels") + " deep; the player reads at most " +
                        std::to_string(limits_.folderDepth));
        }
        std::int64_t songs = 0;
        for (const auto& name : listing.files) songs += CheckFile(folder, inside, name) ? 1 : 0;
        // These entries have no name to check, so they go straight into the count.
        outcome_.otherFiles += static_cast<std::int64_t>(listing.unnamable.size());
        if (limits_.songsPerFolder > 0 && songs > limits_.songsPerFolder) {
            Problem(folder, {},
                    "holds " + Count(songs, "song", "songs") + "; the player plays at most " +
                        std::to_string(limits_.songsPerFolder) + " in a folder");
        }
        // Folder names are checked and counted by their parent, which leaves the destination
        // itself out of both the name check and the folder count.
        for (const auto& name : listing.folders) CheckName(folder, name);
        outcome_.folders += static_cast<std::int64_t>(listing.folders.size());
        for (const auto& name : listing.folders) CheckInnerFolder(folder, inside, name, depth + 1);
    }

    // A folder that leads off the card (a link, another disk) is not read.
    void CheckInnerFolder(const std::string& folder, const std::string& inside, const std::string& name,
                          std::int32_t depth) {
        // A refused folder remains in the parent's folder count, and its problem is filed under
        // the parent with its name. Other failures to list a folder pass this catch at each level
        // and end the walk in Run.
        try {
            CheckFolder(inside + name, depth);
        } catch (const DestinationRefused&) {
            Problem(folder, name, "leads off the card (a link or another disk); it was not read");
        }
    }

    // True for a song. A file that cannot be read is a problem of its own;
    // a card that cannot be read ends the check.
    bool CheckFile(const std::string& folder, const std::string& inside, const std::string& name) {
        CheckName(folder, name);
        // A companion name is taken as no song even when its ending is that of a song format.
        const auto format = IsCompanionName(name) ? std::nullopt : FormatOf(name);
        try {
            if (!format) {
                // A playlist is counted here and once more in CheckPlaylist, so playlists are part
                // of the other files; the report's "among them" rests on that.
                ++outcome_.otherFiles;
                if (IsPlaylistName(name)) CheckPlaylist(folder, inside + name, name);
                return false;
            }
            ++outcome_.songs;
            // The formats limit is a bit mask with the MusicFormat values as its bits. A song that
            // fails this test gets no tag check, as the player would not play it anyway.
            if ((limits_.formats & static_cast<std::uint32_t>(*format)) == 0) {
                Problem(folder, name, "is " + std::string(FormatTitle(*format)) + ", which the player does not play");
            } else if (*format == MusicFormat::Mp3 && ChecksTags()) {
                CheckTag(folder, inside + name, name);
            }
        } catch (const FileError& error) {
            if (!error.OnlyThisFile()) throw;
            Problem(folder, name, "cannot be read: " + std::string(error.what()));
        }
        // A song in a format the player lacks, or one whose tag could not be read, still counts
        // towards the songs in its folder.
        return format.has_value();
    }

    void CheckName(const std::string& folder, const std::string& name) {
        // The length is in bytes, not characters, so a name in a multibyte encoding reaches the
        // limit with fewer characters.
        if (limits_.nameBytes > 0 && name.size() > static_cast<std::size_t>(limits_.nameBytes)) {
            Problem(folder, name,
                    "has a name of " + std::to_string(name.size()) + " bytes; the player reads names of at most " +
                        std::to_string(limits_.nameBytes));
        }
        // The test is whether CardName would leave the name as it is, so both follow one set of
        // rules. A name can be reported here as well as for its length.
        if (limits_.characters != NameCharacters::Any &&
            CardName(name, CardNaming{.characters = limits_.characters}) != name) {
            Problem(folder, name,
                    "has a name the player does not show: it shows names " + CharactersIn(limits_.characters));
        }
    }

    void CheckPlaylist(const std::string& folder, const std::string& path, const std::string& name) {
        ++outcome_.playlists;
        // The playlist is counted before this return because CheckTotals needs the number even
        // when no limit calls for opening the file.
        if (limits_.playlistEntries == 0 && limits_.playlistBytes == 0) return;
        const auto file = hold_->OpenFile(path);
        const std::int64_t length = file->Length();
        if (limits_.playlistBytes > 0 && length > limits_.playlistBytes) {
            Problem(folder, name,
                    "is a playlist of " + std::to_string(length) + " bytes; the player reads at most " +
                        std::to_string(limits_.playlistBytes));
        }
        // The byte limit has been tested by now, so a very long playlist can still be reported for
        // its length. This return keeps the buffer below from growing past 16 MB; a file of
        // exactly that size is still read.
        if (limits_.playlistEntries == 0 || length > kLongestPlaylistRead) return;
        std::string text(static_cast<std::size_t>(length), '\0');
        file->ReadAt(0, std::as_writable_bytes(std::span(text)));
        const std::int64_t entries = PlaylistEntries(text, EndsWith(name, ".pls"));
        if (entries > limits_.playlistEntries) {
            Problem(folder, name,
                    "is a playlist of " + Count(entries, "song", "songs") + "; the player reads at most " +
                        std::to_string(limits_.playlistEntries));
        }
    }

    bool ChecksTags() const {
        // When none of these is set, CheckFile opens no MP3 for its tag.
        return limits_.id3v23Latin1 || limits_.artSide > 0 || limits_.artKB > 0 || limits_.baselineArt;
    }

    // With the tag reader the whole tag; without, only its header's version.
    void CheckTag(const std::string& folder, const std::string& path, const std::string& name) {
        const auto file = hold_->OpenFile(path);
        Mp3TagFacts facts;
        if (tags_) {
            if (const auto read = tags_->ReadMp3Tag(*file)) facts = *read;
            // Version 0 from the reader, while the file's own header shows a tag, tells a tag that
            // could not be parsed from a file that has none.
            if (facts.version == 0 && HeaderVersion(*file) != 0 && limits_.id3v23Latin1) {
                Problem(folder, name, "has an ID3v2 tag that cannot be parsed; the player may show no tag or skip it");
            }
        } else {
            // The header tells nothing of texts or cover art, so those facts keep their defaults.
            facts.version = HeaderVersion(*file);
        }
        if (limits_.id3v23Latin1) CheckTagText(folder, name, facts);
        if (facts.cover) CheckCover(folder, name, *facts.cover);
    }

    // An ID3v2 tag's header: "ID3", then its major version.
    static std::int32_t HeaderVersion(ByteFile& file) {
        std::array<std::byte, 4> header{};
        // A shorter file cannot hold the header, and the return keeps the read below within the
        // file.
        if (file.Length() < static_cast<std::int64_t>(header.size())) return 0;
        file.ReadAt(0, header);
        const auto byte = [&](std::size_t i) { return std::to_integer<unsigned char>(header[i]); };
        // The byte after "ID3" is returned as a number, so a value of 4 there means ID3v2.4; 0
        // stands for no tag at the start of the file.
        return byte(0) == 'I' && byte(1) == 'D' && byte(2) == '3' ? byte(3) : 0;
    }

    void CheckTagText(const std::string& folder, const std::string& name, const Mp3TagFacts& facts) {
        // Versions below 4 pass without a problem, among them the 0 of a file without a tag.
        if (facts.version >= 4) {
            Problem(folder, name, "has an ID3v2." + std::to_string(facts.version) + " tag; the player reads ID3v2.3");
        }
        if (facts.wideTextsThatFitLatin1 > 0) {
            Problem(folder, name,
                    "has " + Count(facts.wideTextsThatFitLatin1, "tag text", "tag texts") +
                        " in UTF-16 or UTF-8 that Latin-1 would hold; the player shows Latin-1 text");
        }
    }

    void CheckCover(const std::string& folder, const std::string& name, const PictureFacts& cover) {
        // The longer side decides: with a limit of 500, a cover of 300 x 600 is reported.
        const std::int32_t side = std::max(cover.width, cover.height);
        if (limits_.artSide > 0 && side > limits_.artSide) {
            Problem(folder, name,
                    "has cover art of " + std::to_string(cover.width) + " x " + std::to_string(cover.height) +
                        " pixels; the player shows at most " + std::to_string(limits_.artSide) + " a side");
        }
        // A KB is 1000 bytes here, and the reported size is rounded up so that it cannot read the
        // same as the limit: with a limit of 100, a cover of 100001 bytes is shown as 101 KB.
        if (limits_.artKB > 0 && cover.bytes > std::int64_t{limits_.artKB} * 1000) {
            Problem(folder, name,
                    "has cover art of " + std::to_string((cover.bytes + 999) / 1000) +
                        " KB; the player shows at most " + std::to_string(limits_.artKB) + " KB");
        }
        if (!limits_.baselineArt) return;
        // At most one of these three is reported for a cover; the progressive flag counts only
        // when the kind is neither Png nor Other.
        if (cover.kind == PictureFacts::Kind::Png) {
            Problem(folder, name, "has PNG cover art; the player shows baseline JPEG only");
        } else if (cover.kind == PictureFacts::Kind::Other) {
            Problem(folder, name, "has cover art that is no JPEG; the player shows baseline JPEG only");
        } else if (cover.progressive) {
            Problem(folder, name, "has progressive JPEG cover art; the player shows baseline JPEG only");
        }
    }

    // Runs after the walk, when the counts no longer change. The problems carry no name, so the
    // sort in Run lifts them above those of the destination's own files.
    void CheckTotals() {
        const std::string& destination = outcome_.destination;
        if (limits_.foldersInAll > 0 && outcome_.folders > limits_.foldersInAll) {
            Problem(destination, {},
                    "holds " + Count(outcome_.folders, "folder", "folders") + "; the player reads at most " +
                        std::to_string(limits_.foldersInAll));
        }
        // With 900 songs, 150 other files and a limit of 1000, a player that counts other files is
        // over it at 1050, while one that counts songs alone is not.
        const std::int64_t files = outcome_.songs + (limits_.countsOtherFiles ? outcome_.otherFiles : 0);
        if (limits_.filesInAll > 0 && files > limits_.filesInAll) {
            Problem(destination, {},
                    "holds " + Count(files, "file", "files") +
                        (limits_.countsOtherFiles ? " of any kind" : " of songs") + "; the player reads at most " +
                        std::to_string(limits_.filesInAll));
        }
        if (limits_.playlists > 0 && outcome_.playlists > limits_.playlists) {
            Problem(destination, {},
                    "holds " + Count(outcome_.playlists, "playlist", "playlists") + "; the player reads at most " +
                        std::to_string(limits_.playlists));
        }
    }

    WindowsApi& api_;
    const PlayerLimits& limits_;
    // May be null; CheckTag then falls back on the header's version.
    TagReader* tags_;
    // Folder listings and file opens in the walk all go through this hold.
    std::unique_ptr<DestinationHold> hold_;
    CardCheckOutcome outcome_;
};

}  // namespace

CardCheckOutcome CheckCard(WindowsApi& api, const std::string& destination, const PlayerLimits& limits,
                           TagReader* tags) {
    return CardChecker(api, destination, limits, tags).Run();
}

// Paths are shown through HostPathOf, while names inside a folder are printed as they were read.
std::string FormatCardCheck(const CardCheckOutcome& outcome, const std::string& playerTitle, const PathMap* paths) {
    std::string text = "Checked " + HostPathOf(paths, outcome.destination) + " for \"" + playerTitle + "\"";
    text += outcome.fileSystem.empty() ? "" : " (" + outcome.fileSystem + ")";
    text += ":\n" + Count(outcome.folders, "folder", "folders") + ", " + Count(outcome.songs, "song", "songs") + ", " +
            Count(outcome.otherFiles, "other file", "other files") + ", " +
            Count(outcome.playlists, "playlist", "playlists") + " among them.\n";
    if (!outcome.failure.empty()) text += outcome.failure + "\n";
    if (outcome.problems.empty()) return text + "The player plays and shows all of it.\n";
    text += Count(static_cast<std::int64_t>(outcome.problems.size()), "problem", "problems") + ":\n";
    // Null until the first problem, so that one prints its folder whatever the path. Later it
    // points into the outcome's list, and a heading follows only when the path changes.
    const std::string* folder = nullptr;
    for (const auto& problem : outcome.problems) {
        if (folder == nullptr || problem.folder != *folder) {
            folder = &problem.folder;
            text.append("\n").append(HostPathOf(paths, *folder)).append("\n");
        }
        text.append("  ");
        // A problem of the folder itself has no name, so its line holds the text alone.
        if (!problem.name.empty()) text.append(problem.name).append(": ");
        text.append(problem.text).append("\n");
    }
    return text;
}

}  // namespace velbrook
