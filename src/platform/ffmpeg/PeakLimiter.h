#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace velbrook {

// A song's gain, with a look-ahead limit that keeps every sample within
// `ceiling` (linear): a peak's gain comes down smoothly over the samples
// before it and recovers after it, so nothing clips and the rest keeps the
// gain. The samples come out kLookAhead - 1 later; Flush gives the last.
class PeakLimiter {
public:
    static constexpr int kLookAhead = 256;

    PeakLimiter(int channels, int sampleRate, float gain, float ceiling);

    // Takes `count` samples of each channel's plane and puts back in their
    // starts the samples ready, gain and limit applied; returns how many.
    int Process(float* const* planes, int count);
    // The samples still held, into planes of room for kLookAhead - 1; returns how many.
    int Flush(float* const* planes);

private:
    // Takes one sample of each channel; true when it gave one of the song's back in `sample`.
    bool Step(float* sample);
    // As Step, the silence before the song included.
    bool Take(float* sample);

    int channels_;
    float gain_;
    float ceiling_;
    float release_;
    // The last kLookAhead samples, gain applied, channel by channel.
    std::vector<float> delayed_;
    // The smallest gain each of those samples needs, the smallest first.
    std::deque<std::pair<std::int64_t, float>> needed_;
    // The last kLookAhead gains after release, and their sum.
    std::vector<float> released_;
    double releasedSum_ = kLookAhead;
    float envelope_ = 1;
    std::int64_t taken_ = 0;
    int silenceAhead_ = kLookAhead - 1;
};

}  // namespace velbrook
