#pragma once

#include <cstdint>
#include <functional>

namespace velbrook {

// A uniform generator of single-precision values in [0, 1), reseeded from the
// time of day before every draw. The reseed mixes the time into the current
// state instead of restarting the sequence, so draws within one second differ.
class RandomDraw {
public:
    using Clock = std::function<std::int64_t()>;  // seconds since midnight

    RandomDraw(Clock timeOfDay, std::uint64_t initialState);
    // Seeded from the system's clock and entropy.
    static RandomDraw FromSystem();

    void Randomize();
    float Rnd();

    // 1 + the integer part of count × r, formed in double precision.
    static std::int64_t Position(std::int64_t count, float r);

private:
    Clock timeOfDay_;
    std::uint64_t state_;
};

}  // namespace velbrook
