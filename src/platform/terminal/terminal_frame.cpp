#include "platform/terminal/terminal_frame.h"

#include <algorithm>

#include "platform/forms/render.h"
#include "platform/terminal/terminal_messages.h"

namespace platform::terminal {

Frame Frame::of(const Screen* screen, int cols, int rows) {
    const int reportedCols = cols, reportedRows = rows;
    Frame f;
    // Beyond its largest size the frame keeps to the terminal's top-left corner: the
    // rest stays as the renderer's clear left it, and no cell is kept for it.
    cols = std::clamp(cols, 0, kMostCols);
    rows = std::clamp(rows, 0, kMostRows);
    f.cols = cols;
    f.rows = rows;
    // Grey on black around the screen and under the notice, whatever the terminal's own colours.
    f.cells.assign(std::size_t(f.cols) * std::size_t(f.rows), Cell{' ', 0x07});
    // Anything drawn on row 0 is not cut off unseen: the notice asks for the 25th row then.
    const bool rowZeroFree = !screen || desktopOnly(*screen, 0);
    const int needRows = rowZeroFree ? kLeastRows : kScreenHeight;
    f.fits = cols >= kScreenWidth && rows >= needRows;
    if (!f.fits) {
        const auto lines = tooSmallLines(reportedCols, reportedRows, needRows);
        const int top = std::max(0, (f.rows - int(lines.size())) / 2);
        for (int i = 0; i < int(lines.size()) && top + i < f.rows; ++i) {
            const int x = std::max(0, (f.cols - int(lines[i].size())) / 2);
            for (int k = 0; k < int(lines[i].size()) && x + k < f.cols; ++k)
                f.at(x + k, top + i).ch = static_cast<uint8_t>(lines[i][std::size_t(k)]);
        }
        return f;
    }
    f.offX = (cols - kScreenWidth) / 2;
    f.offY = rows < kScreenHeight ? rows - kScreenHeight : (rows - kScreenHeight) / 2;
    if (screen)
        for (int y = std::max(0, -f.offY); y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) f.at(f.offX + x, f.offY + y) = screen->at(x, y);
    return f;
}

}  // namespace platform::terminal
