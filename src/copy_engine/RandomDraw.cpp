/*
 * Makes pseudo-random numbers and turns them into positions counted from 1. Randomize stirs the
 * time of day into the state, Rnd steps the state and scrambles it into a value, and Position
 * scales that value to a count.
 */
#include "copy_engine/RandomDraw.h"

#include <ctime>
#include <random>

namespace velbrook {

namespace {

// The SplitMix64 mixing step: inputs that differ by one second give widely different bits.
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

std::int64_t SecondsSinceMidnight() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

RandomDraw::RandomDraw(Clock timeOfDay, std::uint64_t initialState)
    : timeOfDay_(std::move(timeOfDay)), state_(initialState) {}

RandomDraw RandomDraw::FromSystem() {
    std::random_device entropy;
    const std::uint64_t seed = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
    return RandomDraw(SecondsSinceMidnight, seed);
}

// XOR keeps the earlier state in play; the step in Rnd keeps equal seconds from cancelling each
// other out.
void RandomDraw::Randomize() { state_ ^= Mix(static_cast<std::uint64_t>(timeOfDay_())); }

float RandomDraw::Rnd() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // 24 bits: exactly the values a single-precision number holds in [0, 1).
    const std::uint64_t bits = Mix(state_) >> 40;
    // Divides by 2 to the 24th, so the largest result stays just below 1.
    return static_cast<float>(bits) / 16777216.0f;
}

std::int64_t RandomDraw::Position(std::int64_t count, float r) {
    // As r stays below 1, the result runs from 1 to count: 10 and 0.5 give 6.
    return 1 + static_cast<std::int64_t>(static_cast<double>(count) * static_cast<double>(r));
}

}  // namespace velbrook
