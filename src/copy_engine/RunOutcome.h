#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velbrook {

// How a run ended and what it did; the window acts on it (the finishing
// action follows a completed run only) and writes it down as the run report.
struct RunOutcome {
    enum class End { Completed, Stopped, Failed };

    struct Copy {
        std::string source;
        std::string target;
        std::int64_t bytes = 0;
    };
    struct FailedCopy {
        std::string path;
        std::string reason;
    };
    // With even loudness: a song's loudness as measured (its album's too,
    // leveling by album) and the gain its copy got; why it got none.
    struct Leveled {
        std::string path;
        double lufs = 0;
        double albumLufs = 0;
        double gainDb = 0;
        bool inTags = false;
        std::string notLeveled;
    };

    End end = End::Completed;
    // For a failed run: the message for the user.
    std::string failure;
    // The destination was refused at Start; nothing on the card changed.
    bool refused = false;
    // Songs on the card now that this run put there.
    std::int64_t copied = 0;
    // The same songs, in the order they got their names.
    std::vector<Copy> copies;
    // Why a completed run ended before the card was full: its folder can take
    // no more files, or its numbered folders are all full.
    std::string folderFull;
    // The card's songs deleted before copying.
    std::int64_t deleted = 0;
    std::vector<std::string> deletedSongs;
    std::int64_t excluded = 0;
    // Songs whose tags do not meet the run's rule, and songs rated to no chance in a draw by ratings.
    std::int64_t outsideRule = 0;
    std::int64_t noChance = 0;
    // Entries of pinned playlists that are no song of the source, as the playlists write them.
    std::vector<std::string> pinsNotFound;
    // A song of the same name is on the card already.
    std::int64_t namesakes = 0;
    std::int64_t noRoom = 0;
    // Something that is no song of the run's (a folder, a file put there by
    // hand meanwhile) has the song's name on the card.
    std::int64_t nameTaken = 0;
    std::vector<FailedCopy> failedCopies;
    // Songs larger than the card's file system holds (4 GiB on FAT32).
    std::vector<std::string> tooLarge;
    // Empty files under songs' names that the run removed from the card.
    std::vector<std::string> emptySongs;
    // Songs of the source whose names hold a backslash, which no path text can name.
    std::vector<std::string> unnamable;
    // Songs of the source left out because another song there has the same
    // path apart from letter case.
    std::vector<std::string> sameNames;
    // Songs whose name on the card (their own, card-safe or ASCII-only) is
    // the name this run gave another song.
    std::vector<std::string> cardNameTaken;
    // Why the card's memory of its songs was not kept; empty when it was, or was not asked for.
    std::string historyFailure;
    // Songs on the card whose names cannot stand as one line of UTF-8 in the playlist.
    std::vector<std::string> notInPlaylist;
    // MP3s copied with the tag they had, as player-safe tags could not rewrite it, and why.
    std::vector<FailedCopy> tagsKept;
    // The songs leveled, in the order they were drawn; the report lists those on the card.
    std::vector<Leveled> leveled;
    // Entries of the shuffle folder that no shuffle recorded as its own: left where they are.
    std::vector<std::string> notShuffled;
};

}  // namespace velbrook
