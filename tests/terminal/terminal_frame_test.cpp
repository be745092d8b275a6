// What the terminal is to show, whatever size it says it has.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/forms/render.h"
#include "platform/terminal/terminal_frame.h"

using namespace platform::terminal;

namespace {

// The size the terminal says, the frame expected for it, and where the screen's top left corner
// lies in that frame. For 100 x 30 that is (100 - 80) / 2 = 10 and (30 - 25) / 2 = 2.
struct Size {
    int cols, rows;
    int frameCols, frameRows;
    int offX, offY;
};
void PrintTo(const Size& z, std::ostream* os) { *os << z.cols << "x" << z.rows; }

class FrameSizes : public ::testing::TestWithParam<Size> {};

TEST_P(FrameSizes, ScreenCentredInAFrameOfBoundedSize) {
    const Size z = GetParam();
    platform::Screen screen;
    // Row 0 the desktop's alone, as the window leaves it: 24 rows will do.
    screen.fill({0, 0, platform::kScreenWidth, 1}, platform::look::kDesktopChar, platform::look::kDesktop);
    // The mark is in row 1 because row 0 is cut off at 24 rows: with offY at -1, row 1 lands on
    // the frame's row 0.
    screen.at(0, 1) = platform::Cell{'V', 0x4F};
    const Frame f = Frame::of(&screen, z.cols, z.rows);
    EXPECT_TRUE(f.fits);
    EXPECT_EQ(f.cols, z.frameCols);
    EXPECT_EQ(f.rows, z.frameRows);
    EXPECT_EQ(f.cells.size(), std::size_t(z.frameCols) * std::size_t(z.frameRows));
    EXPECT_EQ(f.offX, z.offX);
    EXPECT_EQ(f.offY, z.offY);
    EXPECT_EQ(f.at(z.offX, z.offY + 1).ch, 'V');
}

// Columns and rows are bounded separately: 65535 x 30 keeps its 30 rows.
INSTANTIATE_TEST_SUITE_P(
    Terminals, FrameSizes,
    ::testing::Values(Size{80, 25, 80, 25, 0, 0}, Size{100, 30, 100, 30, 10, 2}, Size{80, 24, 80, 24, 0, -1},
                      Size{kMostCols, kMostRows, kMostCols, kMostRows, (kMostCols - 80) / 2, (kMostRows - 25) / 2},
                      Size{65535, 65535, kMostCols, kMostRows, (kMostCols - 80) / 2, (kMostRows - 25) / 2},
                      Size{65535, 30, kMostCols, 30, (kMostCols - 80) / 2, 2}),
    [](const auto& p) { return std::to_string(p.param.cols) + "x" + std::to_string(p.param.rows); });

// The frame is cut to kMostCols, yet the notice must give the 65535 it was told.
TEST(FrameTooSmall, TheNoticeNamesTheSizeTheTerminalSays) {
    // Ten rows are too few for the screen, so none is passed.
    const Frame f = Frame::of(nullptr, 65535, 10);
    EXPECT_FALSE(f.fits);
    EXPECT_EQ(f.cols, kMostCols);
    std::string all;
    for (const platform::Cell& c : f.cells) all += char(c.ch);
    EXPECT_NE(all.find("(actuellement 65535 "), std::string::npos);
}

}  // namespace
