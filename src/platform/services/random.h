// The game's random numbers: RND and RANDOMIZE.
#pragma once
#include <cstdint>

namespace platform {

class Random {
public:
    // Starts from a fixed state, so a run repeats itself until the first reseed.
    Random() = default;

    // 0 <= r < 1, 53-bit resolution.
    double next();

    // Mixes `seed` into the upper half of the state and keeps the lower half, which
    // every draw moves on. The same seed twice with no draw in between therefore
    // repeats the numbers; with a draw in between it doesn't.
    void reseed(float seed);

private:
    uint64_t state_ = 0x5DEECE66D2B7E151ull;
};

}  // namespace platform
