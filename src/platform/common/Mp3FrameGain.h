#pragma once

#include <span>
#include <stdexcept>

namespace velbrook {

// An MP3 whose frames are not all plain MPEG Layer III frames, one after the
// other, that this code knows how to change.
class Mp3LayoutUnknown : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The steps of 1.5 dB that every audio granule's global gain can move by and
// stay within 0 to 255.
struct GainSteps {
    int down = 0;  // at most this many steps down
    int up = 0;    // at most this many up
};

// How far the MP3 file in `mp3` (its frames after its ID3v2 tag) can be
// leveled by its frames' global gain; throws Mp3LayoutUnknown.
GainSteps GainStepsOf(std::span<const unsigned char> mp3);

// Adds `steps` to every audio granule's global gain, each step 1.5 dB,
// without decoding: the frames keep their sizes, a protected frame gets its
// CRC anew, and a LAME header its music and tag CRCs where they were right.
// A Xing, Info or VBRI frame holds no audio and keeps its gain. Throws
// Mp3LayoutUnknown before changing anything.
void AddGainSteps(std::span<unsigned char> mp3, int steps);

}  // namespace velbrook
