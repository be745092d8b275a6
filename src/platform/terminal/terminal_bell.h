// Where no speaker can be heard (no sound card; an ssh session, whose sound card is the
// server's), the terminal's bell stands in for the beeps: the tones of a clock tick or more,
// made to be heard (a warning, a full key buffer). The shorter clicks stay silent there.
#pragma once
#include <cstdint>
#include <limits>

namespace platform::terminal {

class BellRule {
public:
    // A tone this long or longer is a beep.
    static constexpr int64_t kBeepNs = 50'000'000;
    // Beeps with no other tone between them, each starting less than this after the one
    // before ended, are one beep: one bell.
    static constexpr int64_t kJoinNs = 300'000'000;
    // Bells at most this often, as xterm keeps them apart.
    static constexpr int64_t kSpacingNs = 200'000'000;

    // A tone the speaker could not sound, from `nowNs` (any clock that does not go back):
    // true when it rings the bell.
    bool ring(int64_t durationNs, int64_t nowNs);

private:
    static constexpr int64_t kLongAgo = std::numeric_limits<int64_t>::min() / 2;
    bool afterBeep_ = false;  // the tone before was a beep
    int64_t beepEndNs_ = kLongAgo;
    int64_t bellNs_ = kLongAgo;
};

}  // namespace platform::terminal
