/*
 * Draws a song in two steps, first an artist and then one of that artist's songs in the pool, so a
 * large collection weighs no more than a small one. Of and OfAlbums both cut their entries into
 * artist ranges through FirstsOf. ArtistsIn gives the pool of artists that Draw picks from and
 * thins as artists run out.
 */
#include "copy_engine/ArtistBalance.h"

#include <stdexcept>

#include "common/LetterCase.h"
#include "common/PathText.h"

namespace velbrook {

ArtistBalance::ArtistBalance(std::vector<std::uint32_t> firsts, std::uint32_t songs) : firsts_(std::move(firsts)) {
    firsts_.push_back(songs);
}

namespace {

// The first of each artist's entries, given each entry's first path.
template <typename PathAt>
std::vector<std::uint32_t> FirstsOf(std::uint32_t count, const PathAt& pathAt, const std::string& source) {
    // With the source D:\Music this is 9, so D:\Music\Ann\x.mp3 yields the folder Ann.
    const std::size_t below = WithTrailingBackslash(source).size();
    std::vector<std::uint32_t> firsts;
    std::string previous;
    for (std::uint32_t index = 0; index < count; ++index) {
        const std::string_view path = pathAt(index);
        const std::string_view rest = path.size() > below ? path.substr(below) : std::string_view{};
        const auto slash = rest.find('\\');
        // A song in the source itself has no folder to share.
        std::string artist = slash == std::string_view::npos ? std::string{} : FoldCase(rest.substr(0, slash));
        // An empty artist opens a range each time, so two songs directly in the source stay two
        // artists.
        if (firsts.empty() || artist.empty() || artist != previous) firsts.push_back(index);
        previous = std::move(artist);
    }
    return firsts;
}

}  // namespace

ArtistBalance ArtistBalance::Of(const PathStore& found, const std::string& source) {
    const auto count = static_cast<std::uint32_t>(found.Count());
    return {FirstsOf(
                count, [&](std::uint32_t index) { return found.At(index); }, source),
            count};
}

ArtistBalance ArtistBalance::OfAlbums(const Albums& albums, const PathStore& found, const std::string& source) {
    const auto pathAt = [&](std::uint32_t album) { return found.At(albums.First(album)); };
    return {FirstsOf(albums.Count(), pathAt, source), albums.Count()};
}

DrawPool ArtistBalance::ArtistsIn(const DrawPool& pool) const {
    DrawPool artists(Artists());
    for (std::uint32_t artist = 0; artist < Artists(); ++artist) {
        if (SongsIn(pool, artist) > 0) artists.Insert(artist);
    }
    return artists;
}

std::int64_t ArtistBalance::SongsIn(const DrawPool& pool, std::uint32_t artist) const {
    const std::uint32_t end = firsts_[artist + 1];
    // The last artist's range ends where the pool does, so the pool's whole count takes the place
    // of CountBefore there.
    const std::int64_t upTo = end < firsts_.back() ? pool.CountBefore(end) : pool.Count();
    return upTo - pool.CountBefore(firsts_[artist]);
}

std::uint32_t ArtistBalance::Draw(const DrawPool& pool, DrawPool& artists, RandomDraw& random) const {
    while (artists.Count() > 0) {
        random.Randomize();
        const std::uint32_t artist = artists.IndexAt(RandomDraw::Position(artists.Count(), random.Rnd()));
        const std::int64_t songs = SongsIn(pool, artist);
        if (songs == 0) {
            // The removal stays in the caller's pool for later draws. Each pass returns or shrinks
            // it, so the loop ends.
            artists.Remove(artist);
            continue;
        }
        const std::int64_t position = RandomDraw::Position(songs, random.Rnd());
        // The position counts within the artist: with 4 pool songs before the range and position
        // 2, the song is IndexAt(6).
        return pool.IndexAt(pool.CountBefore(firsts_[artist]) + position);
    }
    throw std::logic_error("a balanced draw from a pool without artists");
}

}  // namespace velbrook
