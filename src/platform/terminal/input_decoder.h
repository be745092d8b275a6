// Turns the bytes a terminal sends into key and mouse events.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input.h"

namespace platform::terminal {

class InputDecoder {
public:
    // A lone Esc is told from an Alt prefix by this gap.
    static constexpr int64_t kEscapeDelayNs = 50'000'000;

    // utf8: the terminal sends UTF-8; otherwise bytes above 127 are Latin-1.
    explicit InputDecoder(bool utf8 = true);

    // Bytes as read, with the time they were read.
    void feed(std::string_view bytes, int64_t timeNs);
    // The next complete event, if any, at time `nowNs`. Mouse cells are the terminal's, 0-based.
    std::optional<InputEvent> next(int64_t nowNs);
    // When next() can produce an event without more input (a pending Esc), if ever.
    std::optional<int64_t> deadline() const;

private:
    // Where a control sequence too long to keep is being skipped.
    enum class Phase : uint8_t { None, CsiParam, CsiInter, Ss3Param, String };
    // Longer control sequences are runaways: skipped, never buffered.
    static constexpr size_t kMaxSequence = 256;
    friend struct InputDecoding;  // the byte-level rules

    bool utf8_;
    std::string pending_;       // an unfinished sequence or character
    int64_t pendingSince_ = 0;  // when its last byte came
    Phase skipping_ = Phase::None;
    std::deque<InputEvent> ready_;

    bool stale(int64_t nowNs) const;
    void flush();
    void parse(bool flush);
};

}  // namespace platform::terminal
