/*
 * Gives the facts of a list of songs while reading tags only from those that are new or changed
 * since the catalog file was written. FactsOf loads the file once into known_, compares each
 * song's size and time of change with its entry, and hands the rest to ReadAll's threads. Their
 * results go back into known_, and Save then replaces the file. Only the calling thread touches
 * known_; the readers write to separate elements of the facts vector.
 */
#include "platform/common/TagCatalog.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <thread>
#include <utility>

#include "platform/common/ConversionCache.h"

namespace velbrook {

namespace {

// TagLib reads a song's head and its tags: a few threads keep the disk busy
// without crowding the processors the window and the copy need.
constexpr unsigned kMostReaders = 4;

// Tabs and line breaks would break a line's fields; a tag keeps its text otherwise.
std::string Field(std::string_view text) {
    // Each such character becomes one space, so "A<tab>B" comes back from the file as "A B".
    std::string field(text);
    std::replace_if(
        field.begin(), field.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return field;
}

// Gives one field more than there are tabs, keeping empty ones: "a<tab><tab>b" gives "a", "" and
// "b". The views point into the line and last only as long as its text does.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

template <typename Number>
bool Read(std::string_view text, Number& number) {
    // The whole text must be the number: "12x" and an empty field both fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size();
}

// The song's size and time of change; none when it cannot be looked at.
std::optional<std::pair<std::int64_t, std::int64_t>> Stamp(const std::string& hostPath) {
    const std::filesystem::path path = PathFromUtf8(hostPath);
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    const auto changed = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return std::pair{static_cast<std::int64_t>(bytes), static_cast<std::int64_t>(changed.time_since_epoch().count())};
}

// Path, size, time of change, five texts and four numbers; Load and Save must agree on this count
// and order.
constexpr std::size_t kFields = 12;

}  // namespace

void TagCatalog::Load() {
    // Marked as loaded before reading, so a missing file counts as an empty catalog and is not
    // tried again.
    if (std::exchange(loaded_, true)) return;
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const auto fields = Split(line);
        if (fields.size() != kFields) continue;
        Known known;
        SongFacts& facts = known.facts;
        if (!Read(fields[1], known.bytes) || !Read(fields[2], known.changed) || !Read(fields[8], facts.year) ||
            !Read(fields[9], facts.seconds) || !Read(fields[10], facts.rating) || !Read(fields[11], facts.plays)) {
            continue;
        }
        facts.title = fields[3];
        facts.artist = fields[4];
        facts.albumArtist = fields[5];
        facts.album = fields[6];
        facts.genre = fields[7];
        // When a path stands on several lines, the last one wins.
        known_.insert_or_assign(std::string(fields[0]), std::move(known));
    }
}

void TagCatalog::Save() const {
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    std::filesystem::path temporary = file_;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& [path, known] : known_) {
            const SongFacts& f = known.facts;
            // The path is written without Field, because FactsOf lets no path with a tab or line
            // break into known_.
            out << path << '\t' << known.bytes << '\t' << known.changed << '\t' << Field(f.title) << '\t'
                << Field(f.artist) << '\t' << Field(f.albumArtist) << '\t' << Field(f.album) << '\t' << Field(f.genre)
                << '\t' << f.year << '\t' << f.seconds << '\t' << f.rating << '\t' << f.plays << '\n';
        }
        // The old catalog stays in place unless the new one was written in full.
        if (!out.flush()) return;
    }
    // Best effort: a catalog not written is read again from the songs next time.
    std::filesystem::rename(temporary, file_, error);
    if (error) std::filesystem::remove(temporary, error);
}

std::vector<SongFacts> TagCatalog::FactsOf(const PathStore& songs, const std::function<bool()>& stopped,
                                           const Progress& progress) {
    Load();
    std::vector<SongFacts> facts(songs.Count());
    std::vector<Known> found(songs.Count());
    std::vector<Wanted> wanted;
    for (std::size_t i = 0; i < songs.Count(); ++i) {
        auto host = paths_.ToHost(std::string(songs.At(i)));
        if (!host) continue;
        const auto stamp = Stamp(*host);
        // Unreadable now: the song stays in with empty fields, and its copy meets the reason.
        if (!stamp) continue;
        found[i].bytes = stamp->first;
        found[i].changed = stamp->second;
        const auto known = known_.find(*host);
        // Any difference in size or time counts as a change, an older time too.
        if (known != known_.end() && known->second.bytes == stamp->first && known->second.changed == stamp->second) {
            facts[i] = known->second.facts;
        } else if (host->find_first_of("\t\n\r") == std::string::npos) {
            wanted.push_back({i, std::move(*host)});
        } else {
            // Such a path would break its line in the file, so the song is read here on every call
            // and never kept.
            facts[i] = read_(*host);
        }
    }
    if (wanted.empty()) return facts;
    // The last argument is where progress starts: with 10 songs and 3 wanted, it counts up from 7.
    ReadAll(wanted, facts, stopped, progress, songs.Count() - wanted.size());
    for (const Wanted& song : wanted) {
        // The stamp was taken before the tags were read, so a song changed in between no longer
        // matches it and is read again next time.
        found[song.index].facts = facts[song.index];
        known_.insert_or_assign(song.hostPath, std::move(found[song.index]));
    }
    Save();
    return facts;
}

void TagCatalog::ReadAll(std::vector<Wanted>& wanted, std::vector<SongFacts>& facts,
                         const std::function<bool()>& stopped, const Progress& progress, std::size_t known) {
    std::atomic<std::size_t> next = 0;
    std::atomic<std::size_t> done = 0;
    std::atomic<bool> stop = false;
    const auto work = [&] {
        // Each reader takes the next index from the shared counter, so no song is read twice.
        // After a stop, it finishes the song in hand and takes no more.
        for (std::size_t i = next++; i < wanted.size() && !stop; i = next++) {
            facts[wanted[i].index] = read_(wanted[i].hostPath);
            ++done;
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, which the clamp turns into one
    // reader; 8 processors give 4.
    const unsigned readers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostReaders);
    {
        // Leaving this block joins the threads, so the facts are final before the code below looks
        // at them.
        std::vector<std::jthread> threads;
        for (unsigned i = 0; i < readers; ++i) threads.emplace_back(work);
        // This thread tells the progress and listens for Stop while the readers read.
        while (done < wanted.size() && !stop) {
            if (stopped && stopped()) stop = true;
            if (progress) progress(known + done);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Without a stop, every wanted song has been read, and even one with empty facts is kept.
    if (!stop) return;
    // Songs not read before Stop are not kept as read.
    std::erase_if(wanted, [&](const Wanted& song) { return facts[song.index] == SongFacts{}; });
}

}  // namespace velbrook
