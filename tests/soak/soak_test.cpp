// A long soak: random games of every mode checking the game's invariants after every event.
// VANTELO_SOAK_GAMES sets the length, VANTELO_SOAK_SEED the input; a failure names both.
// More seeds, with fewer games each, check that every game ends whatever the input; the
// games benchmark plays many more.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "soak.h"

namespace vantelo::test {
namespace {

constexpr uint64_t kDefaultSeed = 20261222;
#ifdef NDEBUG
constexpr long kDefaultGames = 300;
#else
constexpr long kDefaultGames = 30;  // unoptimised, redrawing the screen costs some fifteen times more
#endif

uint64_t fromEnv(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    return std::strtoull(v, nullptr, 0);
}

void soak(uint64_t seed, long games) {
    Soak soak(seed, games);
    try {
        soak.play();
    } catch (const Broken& e) {
        FAIL() << e.what();
    }
    std::printf("%s\n", soak.summary().c_str());
    // Each mode had its games, or the soak missed part of the game.
    if (games >= 40) {
        for (int mode = 1; mode <= 4; ++mode) EXPECT_GT(soak.finishedIn(mode), 0) << "mode " << mode;
    }
}

TEST(Soak, ManyRandomGamesKeepEveryInvariant) {
    soak(fromEnv("VANTELO_SOAK_SEED", kDefaultSeed), long(fromEnv("VANTELO_SOAK_GAMES", kDefaultGames)));
}

// Every game ends, whatever the input: more seeds, fewer games each.
class SoakSeed : public ::testing::TestWithParam<uint64_t> {};

TEST_P(SoakSeed, EveryGameEndsAndKeepsEveryInvariant) { soak(GetParam(), kDefaultGames / 3); }

INSTANTIATE_TEST_SUITE_P(Seeds, SoakSeed, ::testing::Range<uint64_t>(1, 9),
                         [](const ::testing::TestParamInfo<uint64_t>& i) { return "seed_" + std::to_string(i.param); });

}  // namespace
}  // namespace vantelo::test
