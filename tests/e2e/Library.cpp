/*
 * Writes a music library to disk and lists the music and the other files apart, so that tests can
 * compare a card with what was there to copy; the same seed and song count give the same names and
 * sizes.
 */
#include "e2e/Library.h"

#include "support/TempDir.h"

namespace velbrook::test {

Library Library::Build(const std::filesystem::path& root, int songs, unsigned seed) {
    Library library{root, {}, {}};
    const char* endings[] = {".mp3", ".MP3", ".wma", ".Wma", ".mp3"};
    for (int i = 0; i < songs; ++i) {
        const unsigned mix = seed * 7919u + static_cast<unsigned>(i) * 104729u;
        // Song 11 becomes Artist 4/Album 2/Live/Song 11.MP3: 11 % 7 is 4, 11 % 3 is 2, and 11 % 11
        // is 0, which adds the Live level.
        const std::string folder =
            "Artist " + std::to_string(i % 7) + "/Album " + std::to_string(i % 3) + (i % 11 == 0 ? "/Live" : "");
        const std::size_t size = 8 * 1024 + mix % (260 * 1024);
        library.Add(folder + "/Song " + std::to_string(i) + endings[i % 5], size, mix);
    }
    for (const char* name : {"cover.jpg", "Artist 1/list.m3u", "notes.txt", "Artist 2/song.mp3.bak"}) {
        WriteFile(root / name, 1000, seed);
        library.other.push_back(root / name);
    }
    return library;
}

void Library::Add(const std::filesystem::path& relative, std::size_t size, unsigned seed) {
    WriteFile(root / relative, size, seed);
    music.push_back(root / relative);
}

}  // namespace velbrook::test
