// What the end-to-end tests of VANTELO share: starting it, waiting for its window,
// and how it must end.
#pragma once
#include <gtest/gtest.h>

#include "pty_session.h"
#include "vantelo_board.h"

namespace e2e {

inline Launch game(int cols = 80, int rows = 25) { return Launch::of(VANTELO_BIN, cols, rows); }

inline void waitWindow(PtySession& s, board::Origin o = {}) {
    ASSERT_TRUE(s.waitUntil([&] { return board::windowUp(s, o); })) << s.dump();
}

inline void startGame(PtySession& s, board::Origin o = {}) {
    s.send("\r");
    ASSERT_TRUE(s.waitUntil([&] { return board::inGame(s, o); })) << s.dump();
}

inline void expectEnds(PtySession& s, int status) {
    EXPECT_EQ(s.waitExit(), status) << s.dump();
    EXPECT_EQ(s.restoreProblems(), "");
}

}  // namespace e2e
