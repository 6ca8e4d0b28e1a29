/*
 * Runs made-up samples through PeakLimiter and checks that they stay under the ceiling, that none
 * is lost or added, and that quiet parts get the plain gain. Limited plays the part of the caller:
 * it feeds a song in blocks, gathers what each Process call gives back, and then fetches the held
 * samples with Flush. The tests differ in where the peak lies, how long the song is and how large
 * the blocks are.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ffmpeg/PeakLimiter.h"

namespace velbrook {
namespace {

constexpr int kRate = 44100;
// About -2 dBFS, as a linear sample value.
constexpr float kCeiling = 0.794F;

// Two channels of a tone, with a peak far louder than the rest in the middle.
std::vector<std::vector<float>> ToneWithAPeak(int samples) {
    std::vector<std::vector<float>> planes(2, std::vector<float>(static_cast<std::size_t>(samples)));
    for (int i = 0; i < samples; ++i) {
        const float tone = 0.3F * std::sin(2 * 3.14159265F * 440 * static_cast<float>(i) / kRate);
        planes[0][static_cast<std::size_t>(i)] = tone;
        planes[1][static_cast<std::size_t>(i)] = -tone;
    }
    // The peak is on the second channel only. At a gain of 2 it would reach 1.9, while the tone's
    // 0.6 stays below the ceiling. The loop needs at least 200 samples to stay inside the plane.
    for (int i = samples / 2; i < samples / 2 + 100; ++i) planes[1][static_cast<std::size_t>(i)] = 0.95F;
    return planes;
}

// Fed in blocks of any size, as the resampler hands them over.
std::vector<std::vector<float>> Limited(std::vector<std::vector<float>> planes, float gain, int block) {
    PeakLimiter limiter(2, kRate, gain, kCeiling);
    const int samples = static_cast<int>(planes[0].size());
    std::vector<std::vector<float>> out(2);
    for (int at = 0; at < samples; at += block) {
        const int count = std::min(block, samples - at);
        // The limiter writes its output over its input, here the function's own copy of the
        // planes. Only the first `made` samples of a chunk are output.
        float* chunk[] = {planes[0].data() + at, planes[1].data() + at};
        const int made = limiter.Process(chunk, count);
        for (int c = 0; c < 2; ++c) out[c].insert(out[c].end(), chunk[c], chunk[c] + made);
    }
    std::vector<std::vector<float>> held(2, std::vector<float>(PeakLimiter::kLookAhead));
    // Flush must come after the last block; without it the samples still held back would be
    // missing from the end.
    float* rest[] = {held[0].data(), held[1].data()};
    const int made = limiter.Flush(rest);
    for (int c = 0; c < 2; ++c) out[c].insert(out[c].end(), held[c].begin(), held[c].begin() + made);
    return out;
}

TEST(PeakLimiterTest, NoSampleLeavesTheCeilingAndTheRestKeepsItsGain) {
    const int samples = kRate * 2;
    const auto source = ToneWithAPeak(samples);
    // One sample at a time, an MP3 frame's 1152 samples, and a block longer than the whole song of
    // 88200, which therefore goes through in a single call.
    for (const int block : {1, 1152, 100000}) {
        const auto out = Limited(source, 2.0F, block);
        ASSERT_EQ(out[0].size(), source[0].size()) << "every sample comes out, once";
        float loudest = 0;
        for (const auto& plane : out) {
            for (const float sample : plane) loudest = std::max(loudest, std::abs(sample));
        }
        EXPECT_LE(loudest, kCeiling * 1.0001F) << block;
        // A quarter second before the peak and a second after it, the tone has its gain alone, in place.
        for (const int i : {kRate / 4, samples - kRate / 4}) {
            EXPECT_NEAR(out[0][static_cast<std::size_t>(i)], 2 * source[0][static_cast<std::size_t>(i)], 1e-4) << i;
        }
    }
}

TEST(PeakLimiterTest, APeakOnTheVeryFirstSampleIsHeldToo) {
    std::vector<std::vector<float>> source(2, std::vector<float>(kRate, 0.01F));
    // At a gain of 4 this sample would be 3.6, and no earlier sample exists over which the gain
    // could come down beforehand.
    source[0][0] = 0.9F;
    const auto out = Limited(source, 4.0F, 1000);
    EXPECT_LE(std::abs(out[0][0]), kCeiling * 1.0001F);
    EXPECT_NEAR(out[1][kRate - 1], 0.04F, 1e-4) << "the gain is back a second later";
}

TEST(PeakLimiterTest, ASongShorterThanTheLookAheadComesOutWhole) {
    const std::vector<std::vector<float>> source(2, std::vector<float>(40, 0.1F));
    // Blocks of 7 split 40 samples into five full blocks and a last one of 5.
    const auto out = Limited(source, 0.5F, 7);
    ASSERT_EQ(out[0].size(), 40u);
    for (const float sample : out[1]) EXPECT_NEAR(sample, 0.05F, 1e-6);
}

}  // namespace
}  // namespace velbrook
