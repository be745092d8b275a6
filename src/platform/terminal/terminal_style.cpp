#include "platform/terminal/terminal_style.h"

#include "platform/screen.h"

namespace platform::terminal {

namespace {
// Text-mode colour order (blue = 1) against the ANSI one (red = 1).
constexpr short kAnsiOf[8] = {0 /*black*/, 4 /*blue*/,    2 /*green*/,  6 /*cyan*/,
                              1 /*red*/,   5 /*magenta*/, 3 /*yellow*/, 7 /*white*/};
}  // namespace

AnsiStyle ansiStyle(uint8_t attribute, int colours) {
    const int fore = foreOf(attribute), back = backOf(attribute);
    AnsiStyle s;
    if (colours <= 0) {
        s.fore = 7;
        s.back = 0;
        s.reverse = back != 0;
        s.bold = fore >= 8;
        return s;
    }
    s.fore = kAnsiOf[fore & 7];
    s.back = kAnsiOf[back & 7];
    if (colours >= 16) {
        if (fore & 8) s.fore = short(s.fore + 8);
        if (back & 8) s.back = short(s.back + 8);
    } else {
        s.bold = (fore & 8) != 0;  // a bright background has no stand-in: its dark twin
    }
    return s;
}

Acs acsFor(char32_t u) {
    // Box drawing by the arms each character has; double lines become single ones.
    switch (u) {
    case 0x2500:
    case 0x2550: return Acs::HLine;
    case 0x2502:
    case 0x2551: return Acs::VLine;
    case 0x250C:
    case 0x2554:
    case 0x2552:
    case 0x2553: return Acs::ULCorner;
    case 0x2510:
    case 0x2557:
    case 0x2555:
    case 0x2556: return Acs::URCorner;
    case 0x2514:
    case 0x255A:
    case 0x2558:
    case 0x2559: return Acs::LLCorner;
    case 0x2518:
    case 0x255D:
    case 0x255B:
    case 0x255C: return Acs::LRCorner;
    case 0x251C:
    case 0x2560:
    case 0x255E:
    case 0x255F: return Acs::LTee;
    case 0x2524:
    case 0x2563:
    case 0x2561:
    case 0x2562: return Acs::RTee;
    case 0x252C:
    case 0x2566:
    case 0x2564:
    case 0x2565: return Acs::TTee;
    case 0x2534:
    case 0x2569:
    case 0x2567:
    case 0x2568: return Acs::BTee;
    case 0x253C:
    case 0x256C:
    case 0x256A:
    case 0x256B: return Acs::Plus;
    case 0x2591:
    case 0x2592:
    case 0x2593: return Acs::Board;
    case 0x2588:
    case 0x25A0: return Acs::Block;
    default: return Acs::None;
    }
}

}  // namespace platform::terminal
