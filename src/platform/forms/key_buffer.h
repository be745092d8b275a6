// Keys typed ahead, and clicks, waiting for the program while a handler runs: 15 places at
// the most, as in the keyboard buffer of the PC the game was written for. A key takes a place,
// and so does a click on a control (its press; the release goes with it). A press elsewhere,
// another button, a move or a wheel notch takes none: what does nothing takes no room from
// what does. What wants a place beyond the 15 is dropped with the platform's short beep, so
// that a paste or a held key keeps the program busy only with the handlers those 15 start.
// Every backend that reads input during a handler keeps it here; the page counts the same way
// (page.js).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/backend.h"
#include "platform/input.h"

namespace platform {

class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 15;  // places
    // Events kept: those with a place, a release for each press, and up to kCapacity taking none.
    static constexpr std::size_t kRoom = 61;
    static_assert(kRoom == 4 * kCapacity + 1);
    // The short beep of a full buffer.
    static constexpr double kBeepHz = 880;
    static constexpr int64_t kBeepNs = 55'000'000;  // about a clock tick

    // Beeps through `speaker`.
    explicit KeyBuffer(Backend& speaker) : speaker_(speaker) {}

    // The cells where a press of the left button reaches a control (Backend::setPressTargets).
    void setTargets(const std::vector<Rect>& cells) { targets_ = cells; }

    // Keeps `e` if there is room; else drops it, with the beep if it wanted a place and no
    // beep still sounds (at `nowNs`, on any clock that does not go back). False when dropped.
    bool add(const InputEvent& e, int64_t nowNs);
    std::optional<InputEvent> take();

    bool empty() const { return size_ == 0; }
    uint64_t dropped() const { return dropped_; }  // of those that wanted a place

private:
    enum class Share : uint8_t { Place, Release, None };
    struct Kept {
        InputEvent event;
        bool place;
    };

    Backend& speaker_;
    std::vector<Rect> targets_;
    std::array<Kept, kRoom> kept_{};
    std::size_t first_ = 0, size_ = 0, places_ = 0;
    bool pressKept_ = false;  // the left button's last press, for its release
    int64_t beepEndNs_ = std::numeric_limits<int64_t>::min();
    uint64_t dropped_ = 0;

    Share shareOf(const InputEvent& e) const;
};

}  // namespace platform
