// The terminal backend end to end: demo_terminal on a pseudo-terminal, read back
// through libvterm as a user would see it.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <ctime>
#include <ostream>
#include <thread>

#include "pty_session.h"

using namespace e2e;

namespace {

Launch demo(int cols = 80, int rows = 25) { return Launch::of(DEMO_BIN, cols, rows); }

// A picture comes in one write, which a read may cut: once the bottom-right corner
// shows, it is complete.
void waitPicture(PtySession& s, int ox = 0, int oy = 0) {
    ASSERT_TRUE(s.waitUntil([&] { return s.rowHas(oy + 22, "Dernier :") && s.cell(ox + 79, oy + 24).ch != U' '; }))
        << s.dump();
}

void waitEvents(PtySession& s, const std::string& line, int oy = 0) {
    ASSERT_TRUE(s.waitForText(oy + 22, "Dernier : " + line)) << s.dump();
}

std::string glyph(const PtySession& s, int x, int y) { return s.text(x, y, 1); }

struct Placement {
    int cols, rows, ox, oy;
};
void PrintTo(const Placement& p, std::ostream* os) { *os << p.cols << "x" << p.rows; }

class DemoPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(DemoPlacement, CentredWithBlackAround) {
    const Placement p = GetParam();
    PtySession s(demo(p.cols, p.rows));
    waitPicture(s, p.ox, p.oy);
    EXPECT_EQ(glyph(s, p.ox, p.oy), "╔") << s.dump();
    EXPECT_EQ(glyph(s, p.ox + 79, p.oy + 24), "╝");
    EXPECT_EQ(s.text(p.ox + 2, p.oy + 2, 5), "Règle");
    EXPECT_EQ(s.text(p.ox + 2, p.oy + 3, 3), "Dés");
    EXPECT_EQ(s.text(p.ox + 2, p.oy + 4, 9), "Joueur n°");
    EXPECT_EQ(s.text(p.ox + 2, p.oy + 5, 12), "Temps écoulé");
    EXPECT_EQ(s.text(p.ox + 2, p.oy + 6, 5), "░▒▓█■");
    EXPECT_EQ(s.text(p.ox + 40, p.oy + 2, 20), "┌──────────────────┐");
    EXPECT_EQ(s.text(p.ox + 42, p.oy + 4, 5), "Boîte");
    EXPECT_EQ(s.cell(p.ox + 1, p.oy + 1).back, 4);  // blue, curses' number 4
    // Outside the 80 x 25: blank on an explicit black, not the terminal's own colour.
    for (auto [x, y] : {std::pair{0, 0}, {p.cols - 1, p.rows - 1}, {p.ox - 1, p.oy + 3}, {p.ox + 80, p.oy}}) {
        if (x < 0 || x >= p.cols || (x >= p.ox && x < p.ox + 80 && y >= p.oy && y < p.oy + 25)) continue;
        EXPECT_EQ(s.cell(x, y).ch, U' ') << x << "," << y;
        EXPECT_EQ(s.cell(x, y).back, 0) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoPlacement,
                         ::testing::Values(Placement{80, 25, 0, 0}, Placement{100, 30, 10, 2}, Placement{81, 26, 0, 0},
                                           Placement{132, 43, 26, 9}),
                         [](const auto& p) {
                             return std::to_string(p.param.cols) + "x" + std::to_string(p.param.rows);
                         });

struct Colouring {
    const char* term;
    int x, y;  // a cell of the picture
    int fore, back;
    bool bold, reverse;
};
void PrintTo(const Colouring& c, std::ostream* os) { *os << c.term << " row " << c.y; }

class DemoColours : public ::testing::TestWithParam<Colouring> {};

TEST_P(DemoColours, FallBackToWhatTheTerminalHas) {
    const Colouring c = GetParam();
    Launch l = demo();
    l.term = c.term;
    PtySession s(l);
    waitPicture(s);
    const CellView v = s.cell(c.x, c.y);
    EXPECT_EQ(v.fore, c.fore);
    EXPECT_EQ(v.back, c.back);
    EXPECT_EQ(v.bold, c.bold);
    EXPECT_EQ(v.reverse, c.reverse);
}

// Cells: (2,2) yellow on blue, (2,3) bright white on red, (2,4) black on grey,
// (2,5) blue on light red. Curses numbers: 1 red, 3 yellow, 4 blue, 7 white, +8 bright.
INSTANTIATE_TEST_SUITE_P(
    Terminals, DemoColours,
    ::testing::Values(Colouring{"xterm-256color", 2, 2, 11, 4, false, false},
                      Colouring{"xterm-256color", 2, 3, 15, 1, false, false},
                      Colouring{"xterm-256color", 2, 4, 0, 7, false, false},
                      Colouring{"xterm-256color", 2, 5, 4, 9, false, false},
                      Colouring{"xterm", 2, 2, 3, 4, true, false}, Colouring{"xterm", 2, 3, 7, 1, true, false},
                      Colouring{"xterm", 2, 5, 4, 1, false, false}, Colouring{"screen", 2, 3, 7, 1, true, false},
                      Colouring{"screen", 2, 5, 4, 1, false, false}, Colouring{"vt100", 2, 3, -1, -1, true, true},
                      Colouring{"vt100", 2, 4, -1, -1, false, true}),
    [](const auto& p) {
        std::string name = std::string(p.param.term) + "_row" + std::to_string(p.param.y);
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

struct Plain {
    const char* lang;
    const char* term;
};
void PrintTo(const Plain& p, std::ostream* os) { *os << p.lang << " on " << p.term; }

class DemoPlainLocale : public ::testing::TestWithParam<Plain> {};

TEST_P(DemoPlainLocale, AsciiLettersAndLineDrawing) {
    Launch l = demo();
    l.lang = GetParam().lang;
    l.term = GetParam().term;
    PtySession s(l);
    waitPicture(s);
    EXPECT_EQ(s.text(2, 2, 5), "Regle") << s.dump();
    EXPECT_EQ(s.text(2, 3, 3), "Des");
    EXPECT_EQ(s.text(2, 4, 9), "Joueur no");
    EXPECT_EQ(s.text(2, 5, 12), "Temps ecoule");
    EXPECT_EQ(s.text(42, 4, 5), "Boite");
    // The terminal's line-drawing set: double lines become single ones.
    EXPECT_EQ(glyph(s, 0, 0), "┌");
    EXPECT_EQ(glyph(s, 1, 0), "─");
    EXPECT_EQ(glyph(s, 0, 1), "│");
    EXPECT_EQ(glyph(s, 79, 24), "┘");
    EXPECT_EQ(s.text(40, 2, 3), "┌──");
    EXPECT_EQ(s.text(2, 6, 3), "▒▒▒");
    // Never a question mark, never a character the terminal was not sent as such.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            const char32_t ch = s.cell(x, y).ch;
            EXPECT_TRUE(ch != U'?' && (ch < 0x80 || (ch >= 0x2500 && ch <= 0x259F)))
                << x << "," << y << ": U+" << std::hex << uint32_t(ch);
        }
}

INSTANTIATE_TEST_SUITE_P(Locales, DemoPlainLocale,
                         ::testing::Values(Plain{"C", "xterm-256color"}, Plain{"POSIX", "screen"}),
                         [](const auto& p) { return std::string(p.param.lang); });

TEST(DemoResize, TooSmallSaysSoThenDrawsOnceLargeEnough) {
    PtySession s(demo(60, 20));
    ASSERT_TRUE(s.waitUntil([&] { return s.find("Agrandissez le terminal") && s.find("(actuellement 60 × 20)"); }))
        << s.dump();
    const int row = *s.find("80 × 25 au moins");  // its frame takes row 0
    EXPECT_GT(row, 5);                            // centred
    EXPECT_LT(row, 15);
    // Nothing of the screen shows: neither clicks nor keys reach the program.
    s.click(10, 10);
    ASSERT_TRUE(s.sendAndWaitRead("kx"));
    s.resize(80, 25);
    waitEvents(s, "aucun (0)");
    EXPECT_EQ(glyph(s, 0, 0), "╔");
    EXPECT_FALSE(s.find("Agrandissez"));
    s.send("k");
    waitEvents(s, "touche k (1)");

    s.resize(100, 30);
    // The redraw may arrive in several reads: wait for the whole of it.
    ASSERT_TRUE(s.waitUntil([&] { return glyph(s, 10, 2) == "╔" && s.text(12, 4, 5) == "Règle"; })) << s.dump();
    EXPECT_EQ(s.cell(0, 0).ch, U' ');
    EXPECT_EQ(s.cell(0, 0).back, 0);

    s.resize(79, 30);
    ASSERT_TRUE(s.waitUntil([&] { return s.find("(actuellement 79 × 30)").has_value(); })) << s.dump();
    EXPECT_FALSE(s.find("Règle"));
    // Keys typed at the notice and the resize after them, taken in by one wake-up: the keys
    // still landed on the notice.
    s.signal(SIGSTOP);
    ASSERT_TRUE(s.waitStopped());
    s.send("kx");
    ASSERT_TRUE(s.waitUntil([&] { return s.unreadInput() == 2; }));
    s.resize(80, 25);
    s.signal(SIGCONT);
    waitEvents(s, "touche k (1)");
    s.resize(79, 30);
    ASSERT_TRUE(s.waitUntil([&] { return s.find("(actuellement 79 × 30)").has_value(); })) << s.dump();
    s.send("q");  // as the notice says
    EXPECT_EQ(s.waitExit(), 0);
    EXPECT_EQ(s.restoreProblems(), "");
}

// The demo draws its frame on row 0: 24 rows show its rows 1-24 only once that row is
// the desktop's, and the notice asks for 25 while it is not.
TEST(DemoRowZero, TwentyFourRowsWhileRowZeroIsTheDesktop) {
    PtySession s(demo(80, 24));
    ASSERT_TRUE(s.waitUntil([&] { return s.find("80 × 25 au moins (actuellement 80 × 24)").has_value(); })) << s.dump();
    s.resize(80, 25);
    waitPicture(s);
    s.send("h");
    waitEvents(s, "touche h (1)");
    EXPECT_EQ(glyph(s, 0, 0), "░");
    s.resize(80, 24);
    ASSERT_TRUE(s.waitUntil([&] { return s.rowHas(21, "Dernier : touche h (1)") && s.text(2, 1, 5) == "Règle"; }))
        << s.dump();
    EXPECT_EQ(glyph(s, 0, 0), "║");
    EXPECT_EQ(glyph(s, 79, 23), "╝");
    EXPECT_FALSE(s.find("Agrandissez"));
    s.click(5, 6);  // the screen's row 7
    waitEvents(s, "release 0 at 5,7 | press 0 at 5,7 | touche h (3)", -1);
    s.send("h");  // the frame on row 0 again: that row cannot be left out
    ASSERT_TRUE(s.waitUntil([&] { return s.find("80 × 25 au moins (actuellement 80 × 24)").has_value(); })) << s.dump();
    EXPECT_FALSE(s.find("Règle"));
    s.resize(80, 25);
    waitEvents(s, "touche h | release 0 at 5,7 | press 0 at 5,7 (4)");
    EXPECT_EQ(glyph(s, 0, 0), "╔");
    s.send("q");
    EXPECT_EQ(s.waitExit(), 0) << s.dump();
}

TEST(DemoMouse, ClicksArriveAtScreenCells) {
    PtySession s(demo(100, 30));  // the screen starts at terminal cell (10, 2)
    waitPicture(s, 10, 2);
    s.mouse(22, 7, true);
    waitEvents(s, "press 0 at 12,5 (1)", 2);
    s.mouse(22, 7, false);
    waitEvents(s, "release 0 at 12,5 | press 0 at 12,5 (2)", 2);
    s.click(89, 26, 2);  // bottom-right corner of the screen, right button
    waitEvents(s, "release 2 at 79,24 | press 2 at 79,24 | release 0 at 12,5 (4)", 2);
    // Around the screen: dropped.
    s.click(9, 2);
    s.click(90, 10);
    s.click(50, 1);
    s.click(50, 27);
    s.send("k");
    waitEvents(s, "touche k | release 2 at 79,24 | press 2 at 79,24 (5)", 2);
}

TEST(DemoKeys, AltLetterAgainstEscape) {
    PtySession s(demo());
    waitPicture(s);
    s.send("\x1bx");
    waitEvents(s, "alt+x (1)");
    s.send("\x1b");
    waitEvents(s, "esc | alt+x (2)");
    // Esc, then a letter 150 ms later, both while a handler sleeps: still two keys.
    s.send("s");
    s.send("\x1b");
    std::this_thread::sleep_for(milliseconds(150));
    s.send("y");
    waitEvents(s, "touche y | esc | dors (5)");
    s.send("\x1b[A\x1b\x1b[B");  // arrows, with Alt on the second
    waitEvents(s, "alt+bas | haut | touche y (7)");
}

TEST(DemoOutput, OneChangedLineCostsFewBytes) {
    PtySession s(demo());
    waitPicture(s);
    s.settle(milliseconds(200));
    const std::size_t before = s.bytesRead();  // the whole picture once
    s.send("k");
    waitEvents(s, "touche k (1)");
    s.settle(milliseconds(200));
    EXPECT_LT(s.bytesRead() - before, 200u);
    EXPECT_LT(5 * (s.bytesRead() - before), before);  // nothing like the whole picture again
}

TEST(DemoClock, LocalTimeOfTheTimeZone) {
    // POSIX zones count westwards: "XYZ-5" is five hours ahead of UTC, "ABC+3:30" behind.
    for (auto [zone, offsetMinutes] : {std::pair{"XYZ-5", 300}, {"ABC+3:30", -210}, {"UTC0", 0}}) {
        auto hhmm = [&](std::time_t t) {
            const long m = ((long(t) / 60 + offsetMinutes) % 1440 + 1440) % 1440;
            char buf[8];
            std::snprintf(buf, sizeof buf, "%02ld:%02ld", m / 60, m % 60);
            return std::string(buf);
        };
        Launch l = demo();
        l.env = {{"TZ", zone}};
        const std::time_t before = std::time(nullptr);
        PtySession s(l);
        waitPicture(s);
        const std::string shown = s.text(17, 21, 5);
        const std::time_t after = std::time(nullptr);
        EXPECT_TRUE(shown == hhmm(before) || shown == hhmm(after)) << zone << ": " << shown;
        s.send("q");
        EXPECT_EQ(s.waitExit(), 0);
    }
}

class DemoEnds : public ::testing::TestWithParam<Ending> {};

TEST_P(DemoEnds, TerminalRestored) {
    PtySession s(demo());
    waitPicture(s);
    EXPECT_TRUE(s.altScreen());
    EXPECT_FALSE(s.cursorVisible());
    EXPECT_NE(s.mouseMode(), 0);
    EXPECT_FALSE(s.modes().c_oflag & ONLCR);  // a line feed is one byte down
    GetParam().act(s);
    EXPECT_EQ(s.waitExit(), GetParam().status);
    EXPECT_EQ(s.restoreProblems(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, DemoEnds,
                         ::testing::Values(Ending{"Quit", [](PtySession& s) { s.send("q"); }, 0},
                                           Ending{"CtrlC", [](PtySession& s) { s.send("\x03"); }, 130},
                                           Ending{"CtrlCWhileSleeping", [](PtySession& s) { s.send("s\x03"); }, 130},
                                           Ending{"Term", [](PtySession& s) { s.signal(SIGTERM); }, 143},
                                           Ending{"HangUp", [](PtySession& s) { s.signal(SIGHUP); }, 129},
                                           Ending{"Crash", [](PtySession& s) { s.signal(SIGSEGV); }, 128 + SIGSEGV},
                                           Ending{"Abort", [](PtySession& s) { s.signal(SIGABRT); }, 128 + SIGABRT}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DemoStop, CtrlZGivesTheTerminalBackAndContinueRedraws) {
    Launch l = demo(100, 30);  // the screen at (10, 2), black around it
    l.jobControl = true;
    PtySession s(l);
    waitPicture(s, 10, 2);
    s.send("k");
    waitEvents(s, "touche k (1)", 2);
    s.send("\x1a");
    ASSERT_TRUE(s.waitStopped());
    s.pump();
    EXPECT_EQ(s.restoreProblems(), "");
    s.signal(SIGCONT);
    ASSERT_TRUE(s.waitUntil([&] { return s.altScreen() && s.rowHas(24, "Dernier : touche k (1)"); })) << s.dump();
    waitPicture(s, 10, 2);
    EXPECT_EQ(glyph(s, 10, 2), "╔");
    EXPECT_EQ(s.text(12, 4, 5), "Règle");
    // The renderer's idea of the current colours must have survived the reset behind its back.
    for (auto [x, y, fore, back] :
         {std::array{11, 3, 7, 4}, {12, 5, 15, 1}, {12, 6, 0, 7}, {0, 0, 7, 0}, {99, 29, 7, 0}}) {
        EXPECT_EQ(s.cell(x, y).fore, fore) << x << "," << y;
        EXPECT_EQ(s.cell(x, y).back, back) << x << "," << y;
    }
    EXPECT_NE(s.mouseMode(), 0);
    EXPECT_FALSE(s.cursorVisible());
    s.click(15, 7);
    waitEvents(s, "release 0 at 5,5 | press 0 at 5,5 | touche k (3)", 2);
    s.send("q");
    EXPECT_EQ(s.waitExit(), 0);
    EXPECT_EQ(s.restoreProblems(), "");
}

struct Refusal {
    const char* name;
    bool stdinTty;
    const char* term;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class DemoRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(DemoRefuses, OneLineOnStderrAndNothingDrawn) {
    Launch l = demo();
    l.stdinTty = GetParam().stdinTty;
    l.term = GetParam().term;
    l.captureStderr = true;
    PtySession s(l);
    EXPECT_EQ(s.waitExit(), 1);
    const std::string err = s.stderrText();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(s.bytesRead(), 0u);
    EXPECT_EQ(s.restoreProblems(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, DemoRefuses,
                         ::testing::Values(Refusal{"StdinNotATerminal", false, "xterm-256color"},
                                           Refusal{"Dumb", true, "dumb"}, Refusal{"NoTerm", true, ""},
                                           Refusal{"UnknownTerm", true, "no-such-terminal"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
