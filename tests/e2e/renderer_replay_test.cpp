// The renderer frame by frame: a roll of the dice played on the headless platform,
// every screen it presented drawn for a terminal and read back through libvterm.
#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

#include "emulator.h"
#include "platform/forms/application.h"
#include "platform/headless/headless.h"
#include "platform/terminal/terminal_renderer.h"
#include "renderer_check.h"
#include "shell/programme.h"

using namespace platform;
using namespace platform::terminal;

namespace {

// Every screen the program presents.
class Recorder : public HeadlessBackend {
public:
    std::vector<Screen> screens;
    void present(const Screen& s) override {
        HeadlessBackend::present(s);
        screens.push_back(s);
    }
};

const std::vector<Screen>& rollScreens() {
    static const std::vector<Screen> screens = [] {
        Recorder hl;
        Application app(hl);
        vantelo::Programme programme(app);
        programme.demarrer();
        hl.key(Key::Enter);  // "Commencer": a game, and the first roll
        app.runUntil(hl.now() + 10'000'000'000);
        return hl.screens;
    }();
    return screens;
}

struct Replay {
    const char* name;
    const char* term;
    bool utf8;
    int cols, rows;
    bool lineFeedReturns = false;  // the tty sends "\n" as CR LF (ONLCR)
};

// What the tty makes of the renderer's output.
std::string sent(const std::string& out, bool lineFeedReturns) {
    if (!lineFeedReturns) return out;
    std::string s;
    for (char c : out) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return s;
}
void PrintTo(const Replay& r, std::ostream* os) { *os << r.name; }

class RendererReplay : public ::testing::TestWithParam<Replay> {
protected:
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// Half-way the terminal is scribbled on and forgotten, as after a stop; two thirds of
// the way it grows.
TEST_P(RendererReplay, EmulatorShowsEveryScreen) {
    const Replay& p = GetParam();
    ASSERT_TRUE(std::setlocale(LC_CTYPE, p.utf8 ? "C.UTF-8" : "C"));
    const auto caps = Capabilities::load(p.term);
    if (!caps) GTEST_SKIP() << "no terminfo description for " << p.term;
    Renderer renderer(*caps, Glyphs::forLocale(*caps), p.lineFeedReturns);
    const std::vector<Screen>& screens = rollScreens();
    ASSERT_GT(screens.size(), 20u);  // the window, then 10 to 19 frames of two dice
    int cols = p.cols, rows = p.rows;
    e2e::Emulator shown(cols, rows);
    shown.feed(caps->smcup + caps->enacs);
    e2e::RepeatCheck repeats(*caps);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (i == screens.size() / 2) {
            shown.feed("\x1b[2;3H\x1b[7;1mscribbled" + caps->smacs + "qqq");  // left drawing lines
            renderer.forget();
        }
        if (i == screens.size() * 2 / 3) {
            cols += 21;
            rows += 6;
            shown.resize(cols, rows);
        }
        const Frame frame = Frame::of(&screens[i], cols, rows);
        const std::string out = renderer.update(frame);
        shown.feed(sent(out, p.lineFeedReturns));
        ASSERT_EQ(e2e::frameDifferences(shown, frame, renderer), "") << "screen " << i << "\n" << shown.dump();
        ASSERT_EQ(repeats.feed(out), "") << "screen " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RendererReplay,
    ::testing::Values(
        Replay{"Xterm256", "xterm-256color", true, 80, 25}, Replay{"Xterm256Centred", "xterm-256color", true, 100, 30},
        Replay{"Xterm256Plain", "xterm-256color", false, 80, 25}, Replay{"Xterm", "xterm", true, 80, 25},
        Replay{"XtermPlain", "xterm", false, 90, 26}, Replay{"Screen", "screen", true, 80, 25},
        Replay{"ScreenPlain", "screen", false, 80, 25}, Replay{"Linux", "linux", true, 80, 25},
        Replay{"LinuxPlain", "linux", false, 80, 25}, Replay{"Vt100", "vt100", true, 80, 25},
        Replay{"Vt100Plain", "vt100", false, 80, 25}, Replay{"Xterm256Onlcr", "xterm-256color", true, 80, 25, true},
        Replay{"LinuxOnlcr", "linux", true, 80, 25, true}, Replay{"Vt100Onlcr", "vt100", false, 80, 25, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
