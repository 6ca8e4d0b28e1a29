#include "platform/ffmpeg/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velbrook {

namespace {

// Seconds for the gain to recover most of the way after a peak.
constexpr float kRelease = 0.1F;

}  // namespace

PeakLimiter::PeakLimiter(int channels, int sampleRate, float gain, float ceiling)
    : channels_(channels),
      gain_(gain),
      ceiling_(ceiling),
      release_(1.0F - std::exp(-1.0F / (kRelease * static_cast<float>(sampleRate)))),
      delayed_(static_cast<std::size_t>(channels) * kLookAhead),
      released_(kLookAhead, 1.0F) {
    // Silence before the song, so that a peak at its very start finds the gain already down.
    std::vector<float> silence(static_cast<std::size_t>(channels), 0.0F);
    for (int i = 0; i < kLookAhead - 1; ++i) Step(silence.data());
}

bool PeakLimiter::Step(float* sample) {
    if (!Take(sample)) return false;
    // The silence put before the song comes out first, and is dropped.
    if (silenceAhead_ == 0) return true;
    --silenceAhead_;
    return false;
}

bool PeakLimiter::Take(float* sample) {
    const auto slot = static_cast<std::size_t>(taken_ % kLookAhead) * static_cast<std::size_t>(channels_);
    float peak = 0;
    for (int c = 0; c < channels_; ++c) {
        const float value = sample[c] * gain_;
        delayed_[slot + static_cast<std::size_t>(c)] = value;
        peak = std::max(peak, std::abs(value));
    }
    const float needed = peak > ceiling_ ? ceiling_ / peak : 1.0F;
    while (!needed_.empty() && needed_.back().second >= needed) needed_.pop_back();
    needed_.emplace_back(taken_, needed);
    while (needed_.front().first + kLookAhead <= taken_) needed_.pop_front();
    ++taken_;
    if (taken_ < kLookAhead) return false;
    // The sample leaving now needs no more than the least gain of the window
    // ahead of it; averaged over the window behind it, the gain glides down
    // and is at that least by the peak.
    envelope_ = std::min(needed_.front().second, envelope_ + (1.0F - envelope_) * release_);
    const auto oldest = static_cast<std::size_t>(taken_ % kLookAhead);
    releasedSum_ += envelope_ - released_[oldest];
    released_[oldest] = envelope_;
    const auto smooth = static_cast<float>(releasedSum_ / kLookAhead);
    const std::size_t leaving = oldest * static_cast<std::size_t>(channels_);
    for (int c = 0; c < channels_; ++c) sample[c] = delayed_[leaving + static_cast<std::size_t>(c)] * smooth;
    return true;
}

int PeakLimiter::Process(float* const* planes, int count) {
    std::vector<float> sample(static_cast<std::size_t>(channels_));
    int made = 0;
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < channels_; ++c) sample[static_cast<std::size_t>(c)] = planes[c][i];
        if (!Step(sample.data())) continue;
        for (int c = 0; c < channels_; ++c) planes[c][made] = sample[static_cast<std::size_t>(c)];
        ++made;
    }
    return made;
}

int PeakLimiter::Flush(float* const* planes) {
    std::vector<float> sample(static_cast<std::size_t>(channels_));
    int made = 0;
    for (int i = 0; i < kLookAhead - 1; ++i) {
        std::ranges::fill(sample, 0.0F);
        if (!Step(sample.data())) continue;
        for (int c = 0; c < channels_; ++c) planes[c][made] = sample[static_cast<std::size_t>(c)];
        ++made;
    }
    return made;
}

}  // namespace velbrook
