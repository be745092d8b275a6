#include "platform/services/random.h"

#include <cstring>

namespace platform {
namespace {

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

double Random::next() {
    state_ += kGolden;
    return double(mix(state_) >> 11) * 0x1.0p-53;
}

void Random::reseed(float seed) {
    // The game seeds with the time of day, which often repeats between frames;
    // keeping the lower half keeps those reseeds from replaying old numbers.
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    const uint64_t hash = mix(bits + kGolden) >> 32;
    state_ = (hash << 32) | (state_ & 0xFFFF'FFFFull);
}

}  // namespace platform
