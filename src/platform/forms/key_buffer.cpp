/*
 * Queues input events in a ring, first in, first out. add asks shareOf which limit an event falls
 * under, and take hands back the oldest event and frees its place. Releases follow the fate of the
 * last press through pressKept_, so events must be added in the order they happened.
 */
#include "platform/forms/key_buffer.h"

namespace platform {

KeyBuffer::Share KeyBuffer::shareOf(const InputEvent& e) const {
    if (e.type == InputEvent::Type::Key) return Share::Place;
    const MouseEvent& m = e.mouse;
    if (m.button != 0) return Share::None;
    if (m.action == MouseEvent::Action::Release) return Share::Release;
    if (m.action != MouseEvent::Action::Press) return Share::None;
    for (const Rect& r : targets_)
        if (r.contains(m.x, m.y)) return Share::Place;
    return Share::None;
}

bool KeyBuffer::add(const InputEvent& e, int64_t nowNs) {
    const Share share = shareOf(e);
    bool keep = size_ < kRoom;
    if (share == Share::Place)
        keep = keep && places_ < kCapacity;
    else if (share == Share::Release)
        keep = keep && pressKept_;
    else
        keep = keep && size_ < kCapacity;
    // A release goes with its press, kept or dropped.
    if (e.type == InputEvent::Type::Mouse && e.mouse.button == 0) {
        // Set for a press outside the targets too, so its release is kept or dropped alike.
        if (e.mouse.action == MouseEvent::Action::Press) pressKept_ = keep;
        if (e.mouse.action == MouseEvent::Action::Release) pressKept_ = false;
    }
    if (!keep) {
        if (share != Share::Place) return false;
        ++dropped_;
        // Drops during a sounding beep are counted but start no second one.
        if (nowNs >= beepEndNs_) {
            speaker_.tone(kBeepHz, kBeepNs);
            beepEndNs_ = nowNs + kBeepNs;
        }
        return false;
    }
    // The index wraps: with first_ 60 and size_ 2, the slot is 62 % 61 = 1.
    kept_[(first_ + size_) % kRoom] = {e, share == Share::Place};
    ++size_;
    places_ += share == Share::Place;
    return true;
}

std::optional<InputEvent> KeyBuffer::take() {
    if (size_ == 0) return std::nullopt;
    const Kept k = kept_[first_];
    first_ = (first_ + 1) % kRoom;
    --size_;
    places_ -= k.place;
    return k.event;
}

}  // namespace platform
