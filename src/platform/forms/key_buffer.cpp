#include "platform/forms/key_buffer.h"

namespace platform {

bool KeyBuffer::add(const InputEvent& e, int64_t nowNs) {
    if (size_ == kCapacity) {
        ++dropped_;
        if (nowNs >= beepEndNs_) {
            speaker_.tone(kBeepHz, kBeepNs);
            beepEndNs_ = nowNs + kBeepNs;
        }
        return false;
    }
    events_[(first_ + size_) % kCapacity] = e;
    ++size_;
    return true;
}

std::optional<InputEvent> KeyBuffer::take() {
    if (size_ == 0) return std::nullopt;
    const InputEvent e = events_[first_];
    first_ = (first_ + 1) % kCapacity;
    --size_;
    return e;
}

}  // namespace platform
