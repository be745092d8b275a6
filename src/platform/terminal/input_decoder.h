// Turns the bytes a terminal sends into key and mouse events.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input.h"

namespace platform {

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
    // Implementation state is the decoder's own.
    bool utf8_;
    std::string pending_;
    int64_t pendingSince_ = 0;
    std::deque<InputEvent> ready_;
    void parse(int64_t nowNs, bool flush);
};

}  // namespace platform
