// Input typed ahead during a roll, in the terminal: the table the headless and the page's
// tests play (tests/game/typed_ahead.txt), as SGR mouse reports and keys.
#include <gtest/gtest.h>

#include <string>

#include "typed_ahead_table.h"
#include "vantelo_e2e.h"

using namespace e2e;
using namespace e2e::board;

namespace {

std::string report(int button, const Cells& c, bool press) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(c.midX() + 1) + ";" + std::to_string(c.midY() + 1) +
           (press ? "M" : "m");
}

std::string bytesOf(const typed_ahead::Input& e) {
    if (e.kind == "key") return e.target.name == "Tab" ? "\t" : "";
    const Cells& c = cells(e.target.name, e.target.index);
    if (e.kind == "wheel") return report(65, c, true);  // a notch down
    return report(0, c, true) + report(0, c, false);
}

class VanteloTypedAheadTable : public ::testing::TestWithParam<typed_ahead::Case> {};

TEST_P(VanteloTypedAheadTable, TheFocusAfterTheRoll) {
    const typed_ahead::Case& t = GetParam();
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    ASSERT_NO_FATAL_FAILURE(startGame(s));
    ASSERT_TRUE(rolling(s)) << s.dump();
    std::string bytes;
    for (const auto& e : t.inputs)
        for (int i = 0; i < e.times; ++i) bytes += bytesOf(e);
    s.send(bytes);
    ASSERT_TRUE(waitRollOver(s)) << s.dump();
    // F1 comes after all that was typed ahead, and leaves the focus where it is.
    s.send("\x1bOP");
    ASSERT_TRUE(s.waitUntil([&] { return messageBox(s).has_value(); })) << s.dump();
    s.send("\r");
    ASSERT_TRUE(s.waitUntil([&] { return !messageBox(s); })) << s.dump();
    const Cells& focus = cells(t.focus.name, t.focus.index);
    EXPECT_TRUE(focusedAt(s, focus.x, focus.y)) << s.dump();
    s.send("\x03");
    expectEnds(s, 130);
}

INSTANTIATE_TEST_SUITE_P(Table, VanteloTypedAheadTable, ::testing::ValuesIn(typed_ahead::read(VANTELO_TYPED_AHEAD)),
                         [](const auto& p) { return typed_ahead::testName(p.param.sentence); });

}  // namespace
