// libFuzzer target for the terminal input decoder. An input is what a terminal might
// send; how it is cut into reads and when they come is drawn from the bytes themselves,
// so that the corpus stays plain terminal output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/input_decoder.h"

using platform::InputEvent;
using platform::Key;
using platform::terminal::InputDecoder;

namespace {

constexpr int64_t kMs = 1'000'000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "input decoder: %s\n", what);
    std::abort();
}

void check(const InputEvent& e) {
    if (e.type == InputEvent::Type::Mouse) {
        if (e.mouse.x < 0 || e.mouse.y < 0) fail("negative mouse cell");
        if (e.mouse.button < 0 || e.mouse.button > 2) fail("mouse button out of range");
        if (e.mouse.action > platform::MouseEvent::Action::WheelDown) fail("unknown mouse action");
        return;
    }
    if (e.type != InputEvent::Type::Key) fail("unknown event type");
    if (e.key.key == Key::None || e.key.key > Key::F12) fail("no such key");
    if (e.key.key == Key::Char) {
        if (e.key.ch < 0x20 || e.key.ch == 0x7F) fail("Char key without a printable byte");
    } else if (e.key.ch != 0) {
        fail("byte on a key that is not Char");
    }
}

struct Random {
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 32);
    }
};

uint64_t hash(std::string_view s) {
    uint64_t h = 1469598103934665603u;
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211u;
    return h | 1;
}

void drain(InputDecoder& d, int64_t now, std::vector<InputEvent>& out) {
    while (auto e = d.next(now)) {
        check(*e);
        out.push_back(*e);
    }
}

// timed: reads come at growing times, some past the Esc delay; otherwise all at once,
// which must decode the same however the bytes are cut (maxChunk 0: in one read).
std::vector<InputEvent> run(std::string_view data, bool utf8, bool timed, size_t maxChunk) {
    static constexpr int64_t kGaps[] = {0, 1 * kMs, 20 * kMs, 49 * kMs, 50 * kMs, 51 * kMs, 200 * kMs};
    InputDecoder d(utf8);
    Random r{hash(data)};
    std::vector<InputEvent> out;
    int64_t t = 0;
    if (d.next(t) || d.deadline()) fail("event out of nothing");
    for (size_t pos = 0; pos < data.size();) {
        size_t n = maxChunk == 0 ? data.size() : 1 + r.next() % maxChunk;
        if (n > data.size() - pos) n = data.size() - pos;
        if (timed) t += kGaps[r.next() % (sizeof kGaps / sizeof kGaps[0])];
        d.feed(data.substr(pos, n), t);
        pos += n;
        drain(d, t, out);
        if (auto due = d.deadline()) {
            if (*due <= t) fail("deadline already passed after draining");
            if (timed && r.next() % 4 == 0) {
                t = *due;
                drain(d, t, out);
                if (d.deadline()) fail("still waiting after the deadline");
            }
        }
    }
    t += 1000 * kMs;
    drain(d, t, out);
    if (d.deadline() || d.next(t)) fail("not settled long after the last byte");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool utf8 : {true, false}) {
        run(bytes, utf8, true, 16);
        const auto whole = run(bytes, utf8, false, 0);
        if (run(bytes, utf8, false, 1) != whole) fail("byte by byte decodes differently");
        if (run(bytes, utf8, false, 7) != whole) fail("cut into reads decodes differently");
    }
    return 0;
}
