#include "platform/screen.h"

namespace platform {

void Screen::put(int x, int y, uint8_t ch, uint8_t a) {
    if (!inside(x, y) || !clip_.contains(x, y)) return;
    at(x, y) = {ch, a};
}

void Screen::text(int x, int y, std::string_view s, uint8_t a) {
    for (char c : s) put(x++, y, static_cast<uint8_t>(c), a);
}

void Screen::fill(Rect r, uint8_t ch, uint8_t a) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) put(x, y, ch, a);
}

void Screen::recolor(Rect r, uint8_t a) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (inside(x, y) && clip_.contains(x, y)) at(x, y).attr = a;
}

void Screen::box(Rect r, uint8_t a, Line line) {
    if (r.w < 2 || r.h < 2) return;
    // Code page 850 box-drawing bytes.
    const bool d = line == Line::Double;
    const uint8_t h = d ? 0xCD : 0xC4, v = d ? 0xBA : 0xB3;
    const uint8_t tl = d ? 0xC9 : 0xDA, tr = d ? 0xBB : 0xBF, bl = d ? 0xC8 : 0xC0, br = d ? 0xBC : 0xD9;
    const int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    for (int x = r.x + 1; x < x1; ++x) {
        put(x, r.y, h, a);
        put(x, y1, h, a);
    }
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
