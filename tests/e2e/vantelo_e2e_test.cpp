// VANTELO itself on a pseudo-terminal: its first window, and the ways out of it.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <utility>

#include "vantelo_e2e.h"

using namespace e2e;
using namespace e2e::board;

namespace {

// Three parameterised suites run the real program on a pseudo-terminal, a fresh session per case,
// and wait for the window at its centred origin before going on. One compares the first screen
// with the golden picture; the other two perform an Ending's action, then check the exit status
// and the terminal's state. The last also replays the recorded output in a second emulator to find
// where the cursor stood before the alternate screen was left.
struct Size {
    int cols, rows;
};
void PrintTo(const Size& z, std::ostream* os) { *os << z.cols << "x" << z.rows; }

class VanteloWindow : public ::testing::TestWithParam<Size> {};

TEST_P(VanteloWindow, FirstWindowInPlace) {
    const Size z = GetParam();
    const Origin o = centred(z.cols, z.rows);
    PtySession s(game(z.cols, z.rows));
    // A fatal assertion inside a helper returns only from that helper; the wrapper is what stops
    // this test as well.
    ASSERT_NO_FATAL_FAILURE(waitWindow(s, o));
    const Cells &w = cells("Vantelo"), &next = cells("btcSuivant"), &quit = cells("btcQuitter");
    const char32_t corner = s.cell(o.x + w.x, o.y + w.y).ch;
    EXPECT_TRUE(corner >= 0x2500 && corner <= 0x257F) << "U+" << std::hex << uint32_t(corner) << "\n" << s.dump();
    EXPECT_NE(s.text(o.x + next.x, o.y + next.midY(), next.w).find("Commencer"), std::string::npos) << s.dump();
    EXPECT_NE(s.text(o.x + quit.x, o.y + quit.midY(), quit.w).find("Quitter"), std::string::npos) << s.dump();
    // With the origin at column 0 there is no cell to the left to look at.
    if (o.x > 0) {
        EXPECT_EQ(s.cell(o.x - 1, o.y + w.y).ch, U' ');
    }
    // waitWindow returns as soon as its condition holds, while the comparison below reads the
    // screen once without retrying, so late output must arrive first.
    s.settle(milliseconds(100));
    // Only the glyphs of the dice and the date are skipped; their colours are still compared.
    expectSame(differences(s, o, randomOrDated, never));
}

// 80 x 24, most emulators' own size: the window's rows 1-24 without the desktop's row 0.
INSTANTIATE_TEST_SUITE_P(Terminals, VanteloWindow, ::testing::Values(Size{80, 25}, Size{100, 30}, Size{80, 24}),
                         [](const auto& p) {
                             return std::to_string(p.param.cols) + "x" + std::to_string(p.param.rows);
                         });

class VanteloEnds : public ::testing::TestWithParam<Ending> {};

TEST_P(VanteloEnds, TerminalRestored) {
    const Ending& e = GetParam();
    PtySession s(game(e.cols, e.rows));
    ASSERT_NO_FATAL_FAILURE(waitWindow(s, centred(e.cols, e.rows)));
    e.act(s);
    expectEnds(s, e.status);
}

// The origin comes from the session's own size, so one function serves all three sizes below.
void quitButton(PtySession& s) {
    const Origin o = centred(s.cols(), s.rows());
    s.click(o.x + kQuitX, o.y + kButtonsMid);
}

// 130 is 128 + 2, the shell's convention for an end by SIGINT.
INSTANTIATE_TEST_SUITE_P(Ways, VanteloEnds,
                         ::testing::Values(Ending{"Escape", [](PtySession& s) { s.send("\x1b"); }, 0},
                                           Ending{"QuitButton", quitButton, 0},
                                           Ending{"QuitButtonCentred", quitButton, 0, 100, 30},
                                           Ending{"QuitButton80x24", quitButton, 0, 80, 24},
                                           Ending{"CtrlC", [](PtySession& s) { s.send("\x03"); }, 130}),
                         [](const auto& p) { return std::string(p.param.name); });

// A terminal that ignores the alternate screen (GNU screen by default) keeps the last
// picture: what comes before leaving it puts the cursor in the bottom-left corner, where
// the shell's prompt then comes, under the picture rather than inside it.
class VanteloLeaves : public ::testing::TestWithParam<Ending> {};

TEST_P(VanteloLeaves, CursorInTheBottomLeftCornerBeforeTheAlternateScreenEnds) {
    const Ending& e = GetParam();
    Launch l = game(e.cols, e.rows);
    // Set before the session is built from the Launch; output() is read below.
    l.keepOutput = true;
    PtySession s(l);
    ASSERT_NO_FATAL_FAILURE(waitWindow(s, centred(e.cols, e.rows)));
    e.act(s);
    expectEnds(s, e.status);
    // The last switch back to the main screen counts, hence rfind.
    const std::size_t rmcup = s.output().rfind("\x1b[?1049l");
    ASSERT_NE(rmcup, std::string::npos);
    Emulator before(s.cols(), s.rows());
    // The sequence itself is left out because it also restores the saved cursor position, which
    // would hide the corner: (0, 23) on 80 x 24.
    before.feed(std::string_view(s.output()).substr(0, rmcup));
    EXPECT_EQ(before.cursor(), std::pair(0, s.rows() - 1));
}

INSTANTIATE_TEST_SUITE_P(Ways, VanteloLeaves,
                         ::testing::Values(Ending{"Escape", [](PtySession& s) { s.send("\x1b"); }, 0},
                                           Ending{"CtrlCCentred", [](PtySession& s) { s.send("\x03"); }, 130, 100, 30},
                                           Ending{"Term80x24", [](PtySession& s) { s.signal(SIGTERM); }, 128 + SIGTERM,
                                                  80, 24},
                                           Ending{"EscapeAfterAResize",
                                                  [](PtySession& s) {
                                                      s.resize(90, 40);
                                                      // Escape must follow the redraw at the new origin. A
                                                      // failure here leaves only the lambda, so the test
                                                      // body still runs on.
                                                      ASSERT_NO_FATAL_FAILURE(waitWindow(s, centred(90, 40)));
                                                      s.send("\x1b");
                                                  },
                                                  0}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
