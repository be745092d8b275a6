// An event as the page hands it to the program, what ends its waits, and how long a glance
// is. make_protocol.py
// reads these names, in this order, into the page's protocol.js: the two sides name the
// same fields.
#pragma once
#include <cstdint>

namespace platform {

// Focus: the reader's focus moved to the control at (x, y).
enum class PageEventType : int32_t { Key = 1, Press, Release, Focus };

// What ended one of the program's waits (vt_sleep, vt_wait): its time or input, or the
// break key, which ends the program.
enum class PageWake : int32_t { Ready = 0, Break };

// Pictures a glance apart are one to the eye: the page paints the last of them once the
// program gives the thread back this long, or has kept one waiting this long (rows.js).
static constexpr double kPageGlanceMs = 12;

struct PageEvent {
    int32_t type;       // PageEventType
    int32_t key;        // platform::Key
    int32_t codePoint;  // Key::Char: what it types
    int32_t alt;
    int32_t shift;
    int32_t button;  // Press, Release: 0 left, 1 middle, 2 right
    int32_t x;       // Press, Release, Focus: the cell
    int32_t y;
};

}  // namespace platform
