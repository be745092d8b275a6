// Which tones the terminal's bell stands for where no speaker is heard.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/terminal/terminal_bell.h"

using platform::terminal::BellRule;

namespace {

constexpr int64_t kMs = 1'000'000;

struct Tone {
    int64_t atMs, lengthMs;
    bool rings;
};
struct Tones {
    const char* name;
    std::vector<Tone> tones;
};
void PrintTo(const Tones& t, std::ostream* os) { *os << t.name; }

class BellRuleTones : public ::testing::TestWithParam<Tones> {};

TEST_P(BellRuleTones, RingsForBeepsOnly) {
    BellRule rule;
    for (const Tone& t : GetParam().tones) EXPECT_EQ(rule.ring(t.lengthMs * kMs, t.atMs * kMs), t.rings) << t.atMs;
}

// The game's sounds: a die's click is 5.5 ms, a shutter's closing 5.5 ms tones and one of
// 22 ms, a refusal two tones of 110 ms 0.22 s apart; a full key buffer beeps 55 ms.
INSTANTIATE_TEST_SUITE_P(
    Sounds, BellRuleTones,
    ::testing::Values(Tones{"Clicks", {{0, 5, false}, {6, 5, false}, {100, 22, false}}},
                      Tones{"TwoBeepsInARowAreOne", {{0, 110, true}, {220, 110, false}}},
                      Tones{"ARefusalAfterClicks", {{0, 5, false}, {60, 110, true}, {280, 110, false}}},
                      Tones{"RefusalsWithClicksBetween",
                            {{0, 110, true}, {220, 110, false}, {340, 5, false}, {450, 110, true}, {670, 110, false}}},
                      Tones{"BeepsFarApartRingEach", {{0, 55, true}, {1000, 55, true}}},
                      Tones{"AFloodBetweenClicksRingsEvery200Ms",
                            {{0, 55, true}, {60, 5, false}, {70, 55, false}, {130, 5, false}, {200, 55, true}}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
