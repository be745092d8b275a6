// How text-mode attributes and code page 850 glyphs show on a terminal.
// Pure functions, so that the fallbacks can be checked without a terminal.
#pragma once
#include <cstdint>

namespace platform::terminal {

// ANSI colour numbers, as setaf and setab take them, and the attributes that
// stand in for what the terminal cannot show.
struct AnsiStyle {
    short fore = 7;
    short back = 0;
    bool bold = false;     // a bright foreground on a terminal with 8 colours
    bool reverse = false;  // a coloured background on a terminal without colour
    bool operator==(const AnsiStyle&) const = default;
};

// `colours` is the terminal's number of colours, 0 when it has none.
AnsiStyle ansiStyle(uint8_t attribute, int colours);

// The line-drawing glyph of the terminal's alternate character set that stands
// for a Unicode character, for locales that cannot show it.
enum class Acs : uint8_t {
    None,
    HLine,
    VLine,
    ULCorner,
    URCorner,
    LLCorner,
    LRCorner,
    LTee,  // ├
    RTee,  // ┤
    TTee,  // ┬
    BTee,  // ┴
    Plus,
    Board,  // shades
    Block,
};
Acs acsFor(char32_t u);

}  // namespace platform::terminal
