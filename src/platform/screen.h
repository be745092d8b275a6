// The 80 x 25 text screen: code page 850 bytes with text-mode attributes.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

constexpr int kScreenWidth = 80;
constexpr int kScreenHeight = 25;

// Attribute = background * 16 + foreground, colours 0-15 of the text-mode palette.
constexpr uint8_t attr(int back, int fore) { return uint8_t((back & 15) << 4 | (fore & 15)); }
constexpr int backOf(uint8_t a) { return a >> 4; }
constexpr int foreOf(uint8_t a) { return a & 15; }

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool operator==(const Rect&) const = default;
};

class Screen {
public:
    Screen() { fill({0, 0, kScreenWidth, kScreenHeight}, ' ', 0x07); }

    Cell& at(int x, int y) { return cells_[y * kScreenWidth + x]; }
    const Cell& at(int x, int y) const { return cells_[y * kScreenWidth + x]; }
    static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

    // Drawing is clipped to the screen and to the current clip rectangle.
    void put(int x, int y, uint8_t ch, uint8_t a);
    void text(int x, int y, std::string_view cp850, uint8_t a);
    void fill(Rect r, uint8_t ch, uint8_t a);
    void recolor(Rect r, uint8_t a);
    enum class Line { Single, Double };
    void box(Rect r, uint8_t a, Line line = Line::Single);

    // The clip rectangle always lies inside the screen.
    void setClip(Rect r) {
        clip_ = {0, 0, kScreenWidth, kScreenHeight};
        clip_ = visible(r);
    }
    void clearClip() { clip_ = {0, 0, kScreenWidth, kScreenHeight}; }

    // Row y as code page 850 bytes, for tests and fixtures.
    std::string_view rowText(int y) const;

    bool operator==(const Screen& o) const { return cells_ == o.cells_; }

private:
    std::array<Cell, kScreenWidth * kScreenHeight> cells_{};
    Rect visible(Rect r) const;  // the part of r inside the clip rectangle
    Rect clip_{0, 0, kScreenWidth, kScreenHeight};
    mutable std::array<char, kScreenWidth> row_{};
};

}  // namespace platform
