// What each code page 850 byte is written as on this terminal in this locale.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/terminal/terminal_capabilities.h"

namespace platform::terminal {

struct Glyph {
    std::string bytes;         // in the locale's encoding, or a character of the line-drawing set
    bool lineDrawing = false;  // written with the terminal's alternate character set on
    uint8_t same = 0;          // the first byte written the same way: they look alike
};

class Glyphs {
public:
    // For the locale of LC_CTYPE as it is now: its own character where its
    // character set has one, the line-drawing set for boxes in 8-bit locales,
    // the closest ASCII character for the rest.
    static Glyphs forLocale(const Capabilities& caps);

    const Glyph& operator[](uint8_t b) const { return glyphs_[b]; }
    bool lineDrawing() const { return lineDrawing_; }  // some glyph needs the alternate set
    bool utf8() const { return utf8_; }

private:
    std::array<Glyph, 256> glyphs_{};
    bool lineDrawing_ = false;
    bool utf8_ = false;
};

// Takes the locale from the environment, as setlocale(LC_ALL, "") does. A locale the
// system lacks but whose name says UTF-8 (LC_ALL, else LC_CTYPE, else LANG) still gives
// UTF-8: C.UTF-8's characters, or for want of it our own encoding.
void useLocale();

// True when the characters go out in UTF-8.
bool utf8Locale();

}  // namespace platform::terminal
