// Keys typed ahead, and clicks, waiting for the program while a handler runs: 15 at the
// most, as in the keyboard buffer of the PC the game was written for. What comes beyond
// is dropped with the platform's short beep, so that a paste or a held key keeps the
// program busy only with the handlers those 15 start. Every backend that reads input
// during a handler keeps it here.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/backend.h"
#include "platform/input.h"

namespace platform {

class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 15;
    // The short beep of a full buffer.
    static constexpr double kBeepHz = 880;
    static constexpr int64_t kBeepNs = 55'000'000;  // about a clock tick

    // Beeps through `speaker`.
    explicit KeyBuffer(Backend& speaker) : speaker_(speaker) {}

    // Keeps `e` if there is room; else drops it, with the beep unless one still sounds
    // (at `nowNs`, on any clock that does not go back). False when dropped.
    bool add(const InputEvent& e, int64_t nowNs);
    std::optional<InputEvent> take();

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    uint64_t dropped() const { return dropped_; }

private:
    Backend& speaker_;
    std::array<InputEvent, kCapacity> events_{};
    std::size_t first_ = 0, size_ = 0;
    int64_t beepEndNs_ = std::numeric_limits<int64_t>::min();
    uint64_t dropped_ = 0;
};

}  // namespace platform
