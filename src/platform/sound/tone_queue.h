// Tones waiting for the audio thread. Timing belongs to the caller's clock, so a
// tone that comes out late is shortened by its lateness, or dropped if it should
// already be over: the speaker falls back in step instead of lagging behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

struct QueuedTone {
    double freqHz = 0;
    int64_t durationNs = 0;
    int64_t queuedNs = 0;  // when it was asked for, steady clock
};

class ToneQueue {
public:
    static constexpr size_t kCapacity = 16;
    static constexpr int64_t kSlackNs = 20'000'000;  // lateness forgiven (scheduling jitter)

    // A full queue loses its oldest tone.
    void push(double freqHz, int64_t durationNs, int64_t nowNs);

    // The next tone to play at `nowNs`, shortened or skipped as lateness demands.
    // `fresh`: the stream is just starting, so the newest tone's wait is the device's
    // start-up, not lag, and it plays whole.
    std::optional<QueuedTone> pop(int64_t nowNs, bool fresh);

    bool empty() const { return tones_.empty(); }
    size_t size() const { return tones_.size(); }
    void clear() { tones_.clear(); }
    uint64_t dropped() const { return dropped_; }

private:
    std::deque<QueuedTone> tones_;
    uint64_t dropped_ = 0;
};

}  // namespace platform
