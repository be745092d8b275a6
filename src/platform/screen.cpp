// The text screen's drawing primitives, clipped to the screen and the clip rectangle.
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Drawing clips each call once, not each cell: a window is redrawn whole many times a second
// (two pictures per dice frame), and most of its cells are fills.
Rect Screen::visible(Rect r) const {
    const int x0 = std::max(r.x, clip_.x), y0 = std::max(r.y, clip_.y);
    const int x1 = std::min(r.x + r.w, clip_.x + clip_.w), y1 = std::min(r.y + r.h, clip_.y + clip_.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Screen::put(int x, int y, uint8_t ch, uint8_t a) {
    if (!clip_.contains(x, y)) return;
    at(x, y) = {ch, a};
}

void Screen::text(int x, int y, std::string_view s, uint8_t a) {
    const Rect v = visible({x, y, int(s.size()), 1});
    if (v.h == 0) return;
    Cell* row = &at(0, y);
    for (int i = v.x; i < v.x + v.w; ++i) row[i] = {static_cast<uint8_t>(s[std::size_t(i - x)]), a};
}

void Screen::fill(Rect r, uint8_t ch, uint8_t a) {
    const Rect v = visible(r);
    if (v.w == 0 || v.h == 0) return;
    // The first row by doubling copies, the others copied from it.
    Cell* first = &at(v.x, v.y);
    first[0] = {ch, a};
    for (int done = 1; done < v.w; done *= 2)
        std::memcpy(first + done, first, sizeof(Cell) * std::size_t(std::min(done, v.w - done)));
    for (int y = v.y + 1; y < v.y + v.h; ++y) std::memcpy(&at(v.x, y), first, sizeof(Cell) * std::size_t(v.w));
}

void Screen::recolor(Rect r, uint8_t a) {
    const Rect v = visible(r);
    for (int y = v.y; y < v.y + v.h; ++y) {
        Cell* c = &at(v.x, y);
        for (int i = 0; i < v.w; ++i) c[i].attr = a;
    }
}

void Screen::box(Rect r, uint8_t a, Line line) {
    if (r.w < 2 || r.h < 2) return;
    // Code page 850 box-drawing bytes.
    const bool d = line == Line::Double;
    const uint8_t h = d ? 0xCD : 0xC4, v = d ? 0xBA : 0xB3;
    const uint8_t tl = d ? 0xC9 : 0xDA, tr = d ? 0xBB : 0xBF, bl = d ? 0xC8 : 0xC0, br = d ? 0xBC : 0xD9;
    const int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    fill({r.x + 1, r.y, r.w - 2, 1}, h, a);
    fill({r.x + 1, y1, r.w - 2, 1}, h, a);
    for (int y = r.y + 1; y < y1; ++y) {
        put(r.x, y, v, a);
        put(x1, y, v, a);
    }
    put(r.x, r.y, tl, a);
    put(x1, r.y, tr, a);
    put(r.x, y1, bl, a);
    put(x1, y1, br, a);
}

std::string_view Screen::rowText(int y) const {
    for (int x = 0; x < kScreenWidth; ++x) row_[x] = static_cast<char>(at(x, y).ch);
    return {row_.data(), row_.size()};
}

}  // namespace platform
