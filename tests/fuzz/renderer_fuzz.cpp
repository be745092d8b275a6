// libFuzzer target for the terminal renderer: screens changed at random one after the
// other, drawn for a terminal and read back through libvterm, which must show each
// one as it was given, whatever came before (resizes, a forgotten terminal).
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator.h"
#include "platform/terminal/terminal_renderer.h"
#include "renderer_check.h"

using namespace platform;
using namespace platform::terminal;

namespace {

struct Terminal {
    Capabilities caps;
    Glyphs glyphs;
    bool lineFeedReturns;  // the tty sends "\n" as CR LF (ONLCR)
};

const std::vector<Terminal>& terminals() {
    static const std::vector<Terminal> all = [] {
        std::vector<Terminal> t;
        for (const char* locale : {"C.UTF-8", "C"}) {
            if (!std::setlocale(LC_CTYPE, locale)) continue;
            for (const char* term : {"xterm-256color", "xterm", "screen", "linux", "vt100"})
                if (auto caps = Capabilities::load(term))
                    for (bool lineFeedReturns : {false, true})
                        t.push_back({*caps, Glyphs::forLocale(*caps), lineFeedReturns});
        }
        if (t.empty()) {
            std::fprintf(stderr, "renderer fuzz: no terminfo description found\n");
            std::abort();
        }
        return t;
    }();
    return all;
}

struct Bytes {
    const uint8_t* p;
    size_t left;
    bool more() const { return left > 0; }
    uint8_t next() {
        if (!left) return 0;
        --left;
        return *p++;
    }
};

// What the tty makes of the renderer's output.
std::string sent(const std::string& out, bool lineFeedReturns) {
    if (!lineFeedReturns) return out;
    std::string s;
    for (char c : out) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return s;
}

void check(const e2e::Emulator& shown, const Frame& frame, const Renderer& r, e2e::RepeatCheck& repeats,
           const std::string& out) {
    if (const std::string wrong = repeats.feed(out); !wrong.empty()) {
        std::fprintf(stderr, "renderer fuzz: %s\n", wrong.c_str());
        std::abort();
    }
    const std::string wrong = e2e::frameDifferences(shown, frame, r, 5);
    if (wrong.empty()) return;
    std::fprintf(stderr, "renderer fuzz: the terminal shows another screen\n%s%s", wrong.c_str(), shown.dump().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    const Terminal& t = terminals()[in.next() % terminals().size()];
    Renderer renderer(t.caps, t.glyphs, t.lineFeedReturns);
    e2e::RepeatCheck repeats(t.caps);
    int cols = 70 + in.next() % 40, rows = 20 + in.next() % 12;
    e2e::Emulator shown(cols, rows);
    Screen screen;
    auto draw = [&] {
        const Frame frame = Frame::of(&screen, cols, rows);
        const std::string out = renderer.update(frame);
        shown.feed(sent(out, t.lineFeedReturns));
        check(shown, frame, renderer, repeats, out);
    };
    while (in.more()) {
        const uint8_t op = in.next();
        switch (op % 8) {
        case 5: draw(); break;
        case 6:
            shown.feed("\x1b[H\x1b[1;7mforeign" + t.caps.smacs + "qx");
            renderer.forget();
            break;
        case 7:
            cols = 70 + in.next() % 40;
            rows = 20 + in.next() % 12;
            shown.resize(cols, rows);
            renderer.forget();  // as the backend does on every SIGWINCH: a resize may move what shows
            break;
        default: {
            // A run of cells, short mostly, in one row.
            const int x = in.next() % kScreenWidth, y = in.next() % kScreenHeight, len = 1 + (op >> 3) % 12;
            const uint8_t ch = in.next(), a = in.next();
            screen.fill({x, y, len, 1}, ch, a);
            break;
        }
        }
    }
    draw();
    return 0;
}
