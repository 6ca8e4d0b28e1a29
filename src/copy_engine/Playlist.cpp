/*
 * Writes playlists as text and recognizes those written earlier, by name or by their opening
 * lines. The text functions feed entries one at a time to a PlaylistWriter, which opens a new
 * playlist whenever the current one is full. What cannot be listed goes to the caller's `leftOut`
 * in its original spelling. Order comes from the sequence of Add calls alone, since the writer
 * never sorts.
 */
#include "copy_engine/Playlist.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "common/LetterCase.h"

namespace velbrook {

namespace {

// UTF-8 throughout, with no control character that would break or bend the line.
bool StandsAsOneLine(std::string_view entry) {
    for (std::size_t i = 0; i < entry.size();) {
        const char32_t c = NextChar(entry, i);
        if (c >= kRawByteBase || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

constexpr std::string_view kHeader = "#EXTM3U\n";
// Begins like a plain header; the second line is a comment in M3U terms, and IsPinnedPlaylist
// looks for exactly these bytes.
constexpr std::string_view kPinnedMark = "#EXTM3U\n#VELBROOK-PINNED\n";

// The entry's line; none for a path that cannot be one.
std::optional<std::string> LineOf(std::string entry) {
    if (!StandsAsOneLine(entry)) return std::nullopt;
    std::replace(entry.begin(), entry.end(), '\\', '/');
    // "#1 Hits\a.mp3" becomes "./#1 Hits/a.mp3", which no longer reads as a comment.
    return (entry.starts_with('#') ? "./" : "") + entry + "\n";
}

// Fills playlists one after another, each up to the caps.
class PlaylistWriter {
public:
    PlaylistWriter(PlaylistCaps caps, std::vector<std::string>& leftOut, std::string_view header = kHeader)
        : caps_(caps), leftOut_(leftOut), header_(header) {}

    void Add(std::string entry) {
        const auto line = LineOf(entry);
        // A line longer than a whole playlist may hold is no entry of any.
        const bool fits = line && (caps_.bytes == 0 || header_.size() + line->size() <= caps_.bytes);
        if (!fits) return leftOut_.push_back(std::move(entry));
        if (texts_.empty() || Over(*line)) {
            // The last playlist stays current, so under a byte cap a shorter entry may still fit
            // into it later.
            if (caps_.playlists > 0 && texts_.size() == caps_.playlists) return leftOut_.push_back(std::move(entry));
            texts_.emplace_back(header_);
            entries_ = 0;
        }
        texts_.back() += *line;
        ++entries_;
    }

    std::vector<std::string> Texts() && {
        // Gives at least one text, a bare header when nothing was added; the callers that take
        // front() rely on this.
        if (texts_.empty()) texts_.emplace_back(header_);
        return std::move(texts_);
    }

private:
    bool Over(const std::string& line) const {
        // With a cap of 2 entries, five songs fill playlists of 2, 2 and 1.
        return (caps_.entries > 0 && entries_ == caps_.entries) ||
               (caps_.bytes > 0 && texts_.back().size() + line.size() > caps_.bytes);
    }

    PlaylistCaps caps_;
    std::vector<std::string>& leftOut_;
    std::string_view header_;
    std::vector<std::string> texts_;
    std::size_t entries_ = 0;
};

}  // namespace

std::string PlaylistText(std::vector<std::string> kept, const std::vector<std::string>& written,
                         std::vector<std::string>& leftOut) {
    return PlaylistTexts(std::move(kept), written, leftOut, {}).front();
}

std::vector<std::string> PlaylistTexts(std::vector<std::string> kept, const std::vector<std::string>& written,
                                       std::vector<std::string>& leftOut, PlaylistCaps caps,
                                       const std::vector<std::string>& first) {
    std::sort(kept.begin(), kept.end());
    PlaylistWriter writer(caps, leftOut);
    // Holds the entries of `first` only, compared by exact text. One that was left out is in it
    // too, so it is not tried or reported again from the other lists.
    std::unordered_set<std::string> listed;
    for (const auto& entry : first) {
        if (listed.insert(entry).second) writer.Add(entry);
    }
    for (auto& entry : kept) {
        if (!listed.contains(entry)) writer.Add(std::move(entry));
    }
    for (const auto& entry : written) {
        if (!listed.contains(entry)) writer.Add(entry);
    }
    return std::move(writer).Texts();
}

std::string PinnedPlaylistText(const std::vector<std::string>& songs, std::vector<std::string>& leftOut,
                               PlaylistCaps caps) {
    // One playlist whatever `caps.playlists` says; songs past its caps go to `leftOut`, and a song
    // listed twice stays twice.
    PlaylistWriter writer({caps.entries, caps.bytes, 1}, leftOut, kPinnedMark);
    for (const auto& song : songs) writer.Add(song);
    return std::move(writer).Texts().front();
}

bool IsPinnedPlaylist(ByteFile& file) {
    std::string head(kPinnedMark.size(), '\0');
    // A file shorter than the mark cannot carry it, and the read below needs that many bytes.
    if (file.Length() < static_cast<std::int64_t>(head.size())) return false;
    file.ReadAt(0, std::as_writable_bytes(std::span(head)));
    return head == kPinnedMark;
}

std::string PlaylistName(std::size_t index, CardNaming naming) {
    return CardName(index == 0 ? kPlaylistName : "Velbrook " + std::to_string(index + 1) + ".m3u8", naming);
}

bool IsPlaylistName(std::string_view name) {
    const std::string folded = FoldCase(name);
    // Both sides are folded, so "VELBROOK_2.M3U8" matches too; what stands between start and
    // ending is not compared.
    return folded.starts_with(FoldCase("velbrook")) && folded.ends_with(FoldCase(".m3u8"));
}

}  // namespace velbrook
