// VANTELO itself on a pseudo-terminal: its first window, and the ways out of it.
#include <gtest/gtest.h>

#include <functional>

#include "pty_session.h"

using namespace e2e;

namespace {

struct Size {
    int cols, rows, ox, oy;  // where the 80 x 25 screen lands
};

Launch game(const Size& z) { return Launch::of(VANTELO_BIN, z.cols, z.rows); }

// The first window is up once its title and its start button show.
void waitWindow(PtySession& s, const Size& z) {
    ASSERT_TRUE(s.waitUntil([&] { return s.rowHas(z.oy + 1, "VANTELO") && s.rowHas(z.oy + 20, "Commencer"); }))
        << s.dump();
}

class VanteloWindow : public ::testing::TestWithParam<Size> {};

TEST_P(VanteloWindow, FirstWindowInPlace) {
    const Size z = GetParam();
    PtySession s(game(z));
    waitWindow(s, z);
    const char32_t corner = s.cell(z.ox + 8, z.oy + 1).ch;
    EXPECT_TRUE(corner >= 0x2500 && corner <= 0x257F) << "U+" << std::hex << uint32_t(corner) << "\n" << s.dump();
    EXPECT_NE(s.text(z.ox + 26, z.oy + 20, 13).find("Commencer"), std::string::npos) << s.dump();
    EXPECT_NE(s.text(z.ox + 12, z.oy + 20, 13).find("Quitter"), std::string::npos) << s.dump();
    if (z.ox > 0) {
        EXPECT_EQ(s.cell(z.ox - 1, z.oy + 1).ch, U' ');
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, VanteloWindow, ::testing::Values(Size{80, 25, 0, 0}, Size{100, 30, 10, 2}));

struct Ending {
    const char* name;
    Size size;
    std::function<void(PtySession&, const Size&)> act;
    int status;
};

class VanteloEnds : public ::testing::TestWithParam<Ending> {};

TEST_P(VanteloEnds, TerminalRestored) {
    const Ending& e = GetParam();
    PtySession s(game(e.size));
    waitWindow(s, e.size);
    e.act(s, e.size);
    EXPECT_EQ(s.waitExit(), e.status) << s.dump();
    EXPECT_EQ(s.restoreProblems(), "");
}

void quitButton(PtySession& s, const Size& z) { s.click(z.ox + 18, z.oy + 20); }

INSTANTIATE_TEST_SUITE_P(
    Ways, VanteloEnds,
    ::testing::Values(Ending{"Escape", {80, 25, 0, 0}, [](PtySession& s, const Size&) { s.send("\x1b"); }, 0},
                      Ending{"QuitButton", {80, 25, 0, 0}, quitButton, 0},
                      Ending{"QuitButtonCentred", {100, 30, 10, 2}, quitButton, 0},
                      Ending{"CtrlC", {80, 25, 0, 0}, [](PtySession& s, const Size&) { s.send("\x03"); }, 130}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
