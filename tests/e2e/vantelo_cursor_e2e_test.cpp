// Screen readers in a terminal follow the cursor: hidden, it stands on the focused control's
// access letter after every update, and on a message box's "OK" while one is open.
#include <gtest/gtest.h>

#include <string>

#include "vantelo_e2e.h"

using namespace e2e;
using namespace e2e::board;

namespace {

struct Size {
    int cols, rows;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.cols << "x" << s.rows; }

class VanteloCursor : public ::testing::TestWithParam<Size> {};

// The character under the cursor, once it stands on `want` (at `at`, when given); the
// screen otherwise, for the failure message.
std::string underCursor(PtySession& s, char32_t want, std::optional<std::pair<int, int>> at = {}) {
    const bool there = s.waitUntil([&] {
        const auto [x, y] = s.cursor();
        return s.cell(x, y).ch == want && (!at || s.cursor() == *at);
    });
    const auto [x, y] = s.cursor();
    return there ? utf8Of(want) : "cursor at " + std::to_string(x) + "," + std::to_string(y) + "\n" + s.dump();
}

TEST_P(VanteloCursor, StandsOnTheFocusAfterTabARollAndOnTheBoxsOk) {
    const Size size = GetParam();
    const Origin o = centred(size.cols, size.rows);
    PtySession s(game(size.cols, size.rows));
    ASSERT_NO_FATAL_FAILURE(waitWindow(s, o));
    // "&Commencer" has the focus: its C.
    EXPECT_EQ(underCursor(s, U'C', std::pair{o.x + 28, o.y + 20}), "C");
    EXPECT_FALSE(s.cursorVisible());

    // Tab passes over the disabled dice button to "&Quitter".
    s.send("\t");
    EXPECT_EQ(underCursor(s, U'Q', std::pair{o.x + 15, o.y + 20}), "Q");
    s.send("\x1b[Z");  // Shift+Tab, back

    // A roll: the first shutter takes the focus once the dice stop, and the cursor its digit.
    s.click(o.x + 30, o.y + kPlayersRow);  // "2 joueurs"
    ASSERT_TRUE(s.waitUntil([&] { return s.text(o.x + 27, o.y + kPlayersRow, 1) == "•"; })) << s.dump();
    s.send("\r");
    ASSERT_TRUE(waitRollOver(s, o)) << s.dump();
    const int k = *focusedShutter(s, o);
    EXPECT_EQ(underCursor(s, U'0' + char32_t(k), std::pair{o.x + shutterLeft(k) + 2, o.y + kShutterCaption}),
              std::to_string(k));
    // The clock goes on meanwhile; the cursor comes back each time.
    const std::string clock = s.row(o.y + kDateRow);
    ASSERT_TRUE(s.waitUntil([&] { return s.row(o.y + kDateRow) != clock; })) << s.dump();
    EXPECT_EQ(s.cursor(), (std::pair{o.x + shutterLeft(k) + 2, o.y + kShutterCaption})) << s.dump();

    // The rules' box: its OK, then the rules button again once it is closed.
    s.send("\x1br");
    ASSERT_TRUE(s.waitUntil([&] { return messageBox(s, o).has_value(); })) << s.dump();
    EXPECT_EQ(underCursor(s, U'O'), "O");
    const auto [x, y] = s.cursor();
    EXPECT_EQ(s.text(x, y, 2), "OK");
    s.send("\r");
    ASSERT_TRUE(s.waitUntil([&] { return !messageBox(s, o); })) << s.dump();
    EXPECT_EQ(underCursor(s, U'R', std::pair{o.x + 15, o.y + 5}), "R");
    EXPECT_FALSE(s.cursorVisible());

    s.send("\x1bq");
    expectEnds(s, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VanteloCursor, ::testing::Values(Size{80, 25}, Size{100, 31}), [](const auto& p) {
    return std::to_string(p.param.cols) + "x" + std::to_string(p.param.rows);
});

}  // namespace
