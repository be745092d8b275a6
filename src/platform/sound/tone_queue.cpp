/*
 * Bounds the backlog by count on push and by lateness on pop, adding tones lost either way to one
 * counter.
 */
#include "platform/sound/tone_queue.h"

namespace platform {

void ToneQueue::push(double freqHz, int64_t durationNs, int64_t nowNs) {
    if (tones_.size() >= kCapacity) {
        tones_.pop_front();
        ++dropped_;
    }
    tones_.push_back({freqHz, durationNs, nowNs});
}

std::optional<QueuedTone> ToneQueue::pop(int64_t nowNs, bool fresh) {
    while (!tones_.empty()) {
        QueuedTone t = tones_.front();
        tones_.pop_front();
        int64_t late = nowNs - t.queuedNs - kSlackNs;
        // t has already left the deque, so empty here means t was the newest.
        if (late > 0 && !(fresh && tones_.empty())) {
            // With 20 ms slack, a 100 ms tone popped after 50 ms plays for 70.
            t.durationNs -= late;
            if (t.durationNs <= 0) {
                ++dropped_;
                continue;
            }
        }
        return t;
    }
    return std::nullopt;
}

}  // namespace platform
