// What the whole terminal is to show: the 80 x 25 screen in its middle on black, its
// rows 1-24 alone on a terminal of 24 rows, or, while the terminal is smaller, the
// notice that asks for a larger one.
#pragma once
#include <optional>
#include <vector>

#include "platform/screen.h"

namespace platform::terminal {

// The smallest terminal that shows the screen: its row 0 holds only the desktop while
// the window takes rows 1-24, so 24 rows will do as long as nothing else is drawn there.
constexpr int kLeastRows = kScreenHeight - 1;
// The largest frame: a terminal that says it is larger (the kernel takes up to 65535 x
// 65535) is drawn as one of this size in its top-left corner, the screen centred there.
constexpr int kMostCols = 1024, kMostRows = 512;

struct Frame {
    int cols = 0, rows = 0;
    bool fits = false;       // the screen is shown
    int offX = 0, offY = 0;  // where its top-left cell lands: offY is -1 when row 0 is left out
    std::vector<Cell> cells;
    // Where the (hidden) cursor is left, for screen readers that follow it; nullopt: anywhere.
    std::optional<Point> cursor;

    const Cell& at(int x, int y) const { return cells[std::size_t(y) * std::size_t(cols) + std::size_t(x)]; }
    Cell& at(int x, int y) { return cells[std::size_t(y) * std::size_t(cols) + std::size_t(x)]; }

    // `screen` null: nothing presented yet, blank where it goes.
    static Frame of(const Screen* screen, int cols, int rows);
};

}  // namespace platform::terminal
