/*
 * Thins out unheard tones into bells: a run of joined beeps rings once at most.
 */
#include "platform/terminal/terminal_bell.h"

namespace platform::terminal {

bool BellRule::ring(int64_t durationNs, int64_t nowNs) {
    if (durationNs < kBeepNs) {
        afterBeep_ = false;
        return false;
    }
    const bool joined = afterBeep_ && nowNs - beepEndNs_ < kJoinNs;
    afterBeep_ = true;
    beepEndNs_ = nowNs + durationNs;
    // Even a silent beep has extended the run above.
    if (joined || nowNs - bellNs_ < kSpacingNs) return false;
    bellNs_ = nowNs;
    return true;
}

}  // namespace platform::terminal
