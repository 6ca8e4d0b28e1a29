#pragma once

#include <cstdint>

namespace velbrook {

// The choices of the Options dialog that shape a run. A default-made value
// is the program as it was before the dialog: every option off.
struct RunOptions {
    // Songs copied to this card before go after the ones never copied to it.
    bool freshSongs = false;
    // A name the card's file system refuses is copied under a safe name.
    bool safeNames = false;
    // Names keep to ASCII: accented Latin letters lose their accents, the rest become "_".
    bool asciiNames = false;
    // Songs go into numbered sub-folders of at most this many; 0 for none.
    std::int32_t songsPerFolder = 0;
    // "._" files (macOS metadata) are neither music nor songs on the card.
    bool skipCompanions = false;
    // Megabytes of the card that no copy may take.
    std::int64_t keepFreeMB = 0;
    // Velbrook.m3u8 in the destination lists its songs after a run that copied one.
    bool playlist = false;
    // Each copy is read back from the card, past the computer's cache, and compared with its song.
    bool verify = false;
};

// What a user who never opened the dialog gets.
constexpr RunOptions kDefaultRunOptions{.freshSongs = true,
                                        .safeNames = true,
                                        .asciiNames = false,
                                        .songsPerFolder = 0,
                                        .skipCompanions = true,
                                        .keepFreeMB = 0,
                                        .playlist = false,
                                        .verify = false};

}  // namespace velbrook
