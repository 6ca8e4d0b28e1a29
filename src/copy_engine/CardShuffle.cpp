/*
 * Gives a card's folders a new order by moving their songs, and whole album folders where asked,
 * out to a hidden folder on the same card and back one after another. ShuffleAll takes the hold,
 * Run plans the folders and writes a record of what will be hidden, and Reorder then does the
 * moves folder by folder. The queue out_ ties these together: an entry joins it when it has been
 * moved out and leaves it when its move back is reported. After a failure Rescue works through
 * what the queue still holds, so the hold has to last until then.
 */
#include "copy_engine/CardShuffle.h"

#include <algorithm>

#include "common/LetterCase.h"
#include "common/PathStore.h"
#include "common/PathText.h"
#include "copy_engine/MusicFile.h"
#include "copy_engine/NumberedFolders.h"
#include "copy_engine/RunFailure.h"
#include "copy_engine/ShuffleFolder.h"
#include "copy_engine/TrackOrder.h"
#include "platform/FileError.h"

namespace velbrook {

namespace {

bool Holds(const std::vector<std::string>& names, const char* name) {
    return std::ranges::any_of(names, [&](const std::string& held) { return EqualsIgnoringCase(held, name); });
}

std::vector<std::string> ByName(std::vector<std::string> names) {
    std::ranges::sort(names, [](const std::string& a, const std::string& b) {
        const std::string foldedA = FoldCase(a);
        const std::string foldedB = FoldCase(b);
        // Names that differ in letter case alone fall back to their raw text, so the result does
        // not depend on the listing's order: "A.mp3" comes before "a.mp3".
        return foldedA != foldedB ? foldedA < foldedB : a < b;
    });
    return names;
}

std::string Songs(std::int64_t count) { return std::to_string(count) + (count == 1 ? " song" : " songs"); }

}  // namespace

CardShuffle::CardShuffle(ShuffleView& view, StopFlag& stop, WindowsApi& api, RandomDraw& random)
    : view_(view), stop_(stop), api_(api), random_(random) {}

ShuffleOutcome CardShuffle::ShuffleAll(const ShuffleRequest& request) {
    outcome_ = {};
    out_.clear();
    albumSongs_.clear();
    try {
        hold_ = api_.HoldDestination(request.destination);
        Run(request);
    } catch (const DestinationRefused& refused) {
        outcome_.end = ShuffleOutcome::End::Failed;
        // Refused means that no song was moved yet. With an entry in the queue or a song already
        // placed, the same exception is a failure midway.
        outcome_.refused = out_.empty() && outcome_.placed.empty();
        outcome_.failure = refused.what();
    } catch (const RunRefused& refused) {
        outcome_.end = ShuffleOutcome::End::Failed;
        outcome_.refused = true;
        outcome_.failure = refused.what();
    } catch (const RunFailure& failure) {
        outcome_.end = ShuffleOutcome::End::Failed;
        outcome_.failure = failure.what();
    } catch (const FileError& error) {
        outcome_.end = ShuffleOutcome::End::Failed;
        outcome_.failure = std::string("The card failed while its songs were shuffled.\r\n") + error.what();
    } catch (const std::exception& error) {
        outcome_.end = ShuffleOutcome::End::Failed;
        outcome_.failure = std::string("The shuffle failed.\r\n") + error.what();
    }
    // Comes before the stranded songs are counted, because it adds to them. A stopped run does not
    // need it: Reorder brings its songs back even after a stop.
    if (outcome_.end == ShuffleOutcome::End::Failed) Rescue();
    if (!outcome_.stranded.empty()) {
        // Hidden from the player, the songs are not where the user wants them: the shuffle did not do its job.
        if (outcome_.end != ShuffleOutcome::End::Failed) {
            outcome_.end = ShuffleOutcome::End::Failed;
            outcome_.failure = "Songs could not be put back in their folders.";
        }
        outcome_.failure += "\r\n" + Songs(outcome_.HiddenSongs()) + " could not be put back and are in the folder " +
                            kShuffleFolder + " on the card; the next shuffle or fill puts them back.";
    }
    hold_.reset();
    return outcome_;
}

void CardShuffle::Run(const ShuffleRequest& request) {
    if (const auto why = hold_->WhyNoMoves()) throw RunRefused(*why);
    folder_ = WithTrailingBackslash(request.destination);
    hidden_ = folder_ + kShuffleFolder;
    view_.ListingCard();
    FolderListing top = List(folder_);
    if (Holds(top.folders, kShuffleFolder)) {
        // Songs an earlier shuffle left hidden go back before anything else moves.
        const auto left = PutBackShuffledSongs(*hold_, folder_, top);
        outcome_.notShuffled = left.foreign;
        if (!left.taken.empty()) {
            throw RunFailure("Songs an earlier shuffle left in " + hidden_ +
                             " cannot be put back: their names are taken. The first is " + left.taken.front());
        }
        top = List(folder_);
    }
    const std::vector<Reordering> plan = Plan(top, request);
    std::size_t songs = 0;
    // The first `folders` entries of an order are album folders, not songs. A destination with 2
    // albums and 5 loose songs has 7 entries and counts 5 here; the albums' songs are counted by
    // the albums' own entries in the plan.
    for (const auto& folder : plan) songs += folder.order.size() - folder.folders;
    view_.SongsFound(static_cast<std::int64_t>(songs));
    if (songs == 0) throw RunFailure("There are no songs in the destination folder to shuffle: " + folder_);
    hold_->MakeFolder(hidden_);
    // Written before the first song moves, so that a run cut short leaves the next one a list of
    // what may be hidden, in the order it was meant to have.
    WriteShuffleRecord(*hold_, hidden_, RecordOf(plan));
    for (const auto& folder : plan) {
        if (stop_.raised) break;
        hold_->Verify();
        Reorder(folder);
    }
    // The record stays while a song it names is hidden: the next run puts it back.
    if (outcome_.stranded.empty()) RemoveShuffleRecord(*hold_, hidden_);
    hold_->FlushToDisk(outcome_.placed.empty() ? std::string{} : outcome_.placed.back());
    if (stop_.raised) outcome_.end = ShuffleOutcome::End::Stopped;
}

// Tells a refused hold from a folder that cannot be read, since ShuffleAll marks the first as
// refused and the second as a plain failure.
FolderListing CardShuffle::List(const std::string& folder) {
    try {
        return hold_->ListFolder(folder);
    } catch (const DestinationRefused& refused) {
        throw RunRefused(refused.what());
    } catch (const FileError& error) {
        throw RunFailure("The destination folder cannot be read.\r\n" + std::string(error.what()));
    }
}

std::vector<std::string> CardShuffle::SongsIn(const FolderListing& listing, const RunOptions& options) const {
    const SongFormats formats = options.Formats();
    std::vector<std::string> songs;
    for (const auto& name : listing.files) {
        if (options.skipCompanions && IsCompanionName(name)) continue;
        if (formats.IsCardMusic(name)) songs.push_back(name);
    }
    return songs;
}

// Lists the numbered folders first, then the albums, and the destination itself last. That order
// matters: an album's songs are reordered while the album is still at its own path, and its
// sub-folder in the hidden folder is removed again before the album folder itself moves there
// under the same name. Folders without songs are left out, so they are not moved.
std::vector<CardShuffle::Reordering> CardShuffle::Plan(const FolderListing& top, const ShuffleRequest& request) {
    std::vector<Reordering> plan;
    std::vector<std::string> albums;
    for (const auto& name : top.folders) {
        if (EqualsIgnoringCase(name, kShuffleFolder) || EqualsIgnoringCase(name, kStagingFolder)) continue;
        // "001" folders hold songs drawn at random; with whole albums, any other folder of songs is an album.
        if (!IsNumberedFolderName(name)) {
            if (request.albums) albums.push_back(name);
            continue;
        }
        const std::string folder = folder_ + name + "\\";
        std::vector<std::string> songs = SongsIn(List(folder_ + name), request.options);
        if (songs.empty()) continue;
        plan.push_back({folder, hidden_ + "\\" + name + "\\", Ordered(std::move(songs), request.sort), 0});
    }
    // The albums' songs are placed in the albums' new order, which the report then follows.
    Reordering destination{folder_, hidden_ + "\\", {}, 0};
    for (const auto& name : Ordered(std::move(albums), request.sort)) {
        const std::string folder = folder_ + name + "\\";
        const std::vector<std::string> songs = SongsIn(List(folder_ + name), request.options);
        if (songs.empty()) continue;
        destination.order.push_back(name);
        // An album moves as a single entry, so its songs are counted here for Reorder, which needs
        // the number if the folder cannot be put back.
        albumSongs_[name] = static_cast<std::int64_t>(songs.size());
        plan.push_back({folder, hidden_ + "\\" + name + "\\", InTrackOrderOf(folder, songs), 0});
    }
    // Has to be set before the loose songs are appended: it marks where the albums end. With 2
    // albums and 30 songs, entries 0 and 1 are folders and 2 to 31 are songs.
    destination.folders = destination.order.size();
    for (auto& song : Ordered(SongsIn(top, request.options), request.sort))
        destination.order.push_back(std::move(song));
    plan.push_back(std::move(destination));
    return plan;
}

std::vector<std::string> CardShuffle::Ordered(std::vector<std::string> names, bool sort) {
    return sort ? ByName(std::move(names)) : Shuffled(std::move(names));
}

std::vector<std::string> CardShuffle::Shuffled(std::vector<std::string> names) {
    random_.Randomize();
    // Draws from the end down: each round swaps the last name of the part still open with one
    // drawn from that part, itself included. For 4 names i is 4, 3 and 2; a lone name needs no
    // draw. Position counts from 1, hence the 1 taken off for the index.
    for (std::size_t i = names.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(RandomDraw::Position(static_cast<std::int64_t>(i), random_.Rnd()) - 1);
        std::swap(names[i - 1], names[j]);
    }
    return names;
}

// The store is new and filled in the order of `songs`, so an index into it is also the song's
// place in `songs`; that is how the sorted indices turn back into names. Without a converter each
// song gets an empty tag.
std::vector<std::string> CardShuffle::InTrackOrderOf(const std::string& folder, const std::vector<std::string>& songs) {
    PathStore paths;
    std::vector<std::uint32_t> indices;
    for (const auto& song : songs) {
        indices.push_back(static_cast<std::uint32_t>(paths.Count()));
        paths.Add(folder, song);
    }
    const auto tagOf = [this](const std::string& path) {
        view_.Yield();
        if (!converter_) return TrackTag{};
        try {
            return converter_->Track(path);
        } catch (const std::exception&) {
            // A song whose tags cannot be read goes by its name.
            return TrackTag{};
        }
    };
    std::vector<std::string> order;
    for (const std::uint32_t index : InTrackOrder(indices, paths, tagOf)) order.push_back(songs[index]);
    return order;
}

std::vector<std::string> CardShuffle::RecordOf(const std::vector<Reordering>& plan) const {
    std::vector<std::string> entries;
    for (const auto& folder : plan) {
        // Below the shuffle folder: "" for the destination's own entries, "001\\" for a sub-folder's.
        const std::string below = folder.through.substr(hidden_.size() + 1);
        for (const auto& name : folder.order) entries.push_back(below + name);
    }
    return entries;
}

// Works in two passes: the entries go out to `through`, then come back one by one in the new
// order, so that the folder takes them up again in that order. A stop can cut the first pass short
// but not the second. The queue is expected to be empty on entry, since the second pass takes
// everything in it to belong to this folder.
void CardShuffle::Reorder(const Reordering& folder) {
    const bool ownFolder = folder.through != hidden_ + "\\";
    const std::string through = folder.through.substr(0, folder.through.size() - 1);
    if (ownFolder) hold_->MakeFolder(through);
    view_.Yield();
    if (!stop_.raised) {
        hold_->MoveAll(folder.folder, folder.through, folder.order, [&](std::size_t i, const FileError* failure) {
            const std::string& name = folder.order[i];
            if (failure) {
                // Not queued, so the way back does not look for a song that was not moved out.
                outcome_.unmoved.push_back({folder.folder + name, failure->what()});
            } else {
                const bool album = i < folder.folders;
                out_.push_back({folder.through + name, folder.folder + name, album, album ? albumSongs_[name] : 1});
            }
            view_.Yield();
            return !stop_.raised;
        });
    }
    // Back in the new order, whatever Stop says: no song stays hidden.
    std::vector<std::string> names;
    // Taken from the queue rather than from folder.order, which may also name songs that failed to
    // move or that a stop left where they were.
    for (const Out& entry : out_) names.push_back(GetFileName(entry.back));
    hold_->MoveAll(folder.through, folder.folder, names, [&](std::size_t, const FileError* failure) {
        // Each report is for the queue's front, as both follow the same order. The entry leaves
        // the queue whether its move worked or failed, so if an exception ends the pass, Rescue
        // finds just the entries not yet reported.
        const Out entry = out_.front();
        out_.pop_front();
        if (failure) {
            outcome_.stranded.push_back({entry.through, failure->what(), entry.songs});
        } else if (!entry.folder) {
            // Album folders are not listed as placed; their songs already were, when the album's
            // own order was made.
            outcome_.placed.push_back(entry.back);
            view_.SongPlaced(entry.back);
        }
        view_.Yield();
        return true;
    });
    if (ownFolder) hold_->RemoveEmptyFolder(through);
}

// Tries to put each queued entry back on its own, so that one bad file does not keep the others
// hidden. What cannot be put back is added to the stranded songs, which ShuffleAll then reports.
// Without a hold nothing was moved, and there is nothing to do.
void CardShuffle::Rescue() {
    if (!hold_) return;
    bool cardGone = false;
    for (const Out& entry : out_) {
        if (!cardGone) {
            try {
                hold_->PutInPlace(entry.through, entry.back);
                continue;
            } catch (const FileError& error) {
                // An error that concerns more than this file ends the attempts: the entries after
                // it are noted as stranded without touching the card, and the tidying below is
                // skipped.
                cardGone = !error.OnlyThisFile();
                outcome_.stranded.push_back({entry.through, error.what(), entry.songs});
                continue;
            }
        }
        outcome_.stranded.push_back({entry.through, "the card failed", entry.songs});
    }
    out_.clear();
    if (cardGone) return;
    try {
        const FolderListing hidden = hold_->ListFolder(hidden_);
        // The sub-folders go before the record does; one that still holds stranded songs is not
        // empty and has to stay.
        for (const auto& sub : hidden.folders) hold_->RemoveEmptyFolder(hidden_ + "\\" + sub);
        // The record stays while a song it names is hidden: the next run puts it back.
        if (outcome_.stranded.empty()) RemoveShuffleRecord(*hold_, hidden_);
        hold_->FlushToDisk({});
    } catch (const std::exception&) {
        // What is left there is in the report; the next run puts it back.
    }
}

}  // namespace velbrook
