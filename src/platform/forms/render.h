// Drawing a window and its controls onto the text screen.
#pragma once
#include "platform/forms/form.h"
#include "platform/screen.h"

namespace platform {

// Colours the platform chooses itself.
namespace look {
constexpr uint8_t kDesktop = attr(0, 8);
constexpr uint8_t kDesktopChar = 0xB0;  // ░
constexpr int kAccessKey = 14;          // the marked letter of a caption
constexpr int kDisabled = 8;            // text and borders of a disabled control

// A command button's caption colours by its background: black on the light backgrounds and
// white on the dark ones, as the text-mode platforms did, so that each reads in the usual
// palettes (xterm's and CGA's); a disabled caption dimmer but still readable. The mid-tones
// no button of ours uses (green, cyan, brown, the light reds) get what those palettes allow.
struct ButtonLook {
    uint8_t caption, accessKey, disabled;
};
constexpr ButtonLook kButtonLooks[16] = {
    {15, 14, 8},  // black
    {15, 14, 7},  // blue
    {0, 1, 8},    // green
    {0, 1, 8},    // cyan
    {15, 14, 7},  // red
    {15, 14, 7},  // magenta
    {0, 1, 8},    // brown
    {0, 1, 8},    // light grey
    {15, 14, 7},  // dark grey
    {15, 14, 7},  // light blue
    {0, 1, 8},    // light green
    {0, 1, 8},    // light cyan
    {0, 15, 1},   // light red
    {0, 1, 14},   // light magenta
    {0, 1, 8},    // yellow
    {0, 1, 8},    // white
};
constexpr const ButtonLook& buttonLook(int back) { return kButtonLooks[back & 15]; }
constexpr uint8_t kDialog = attr(7, 0);  // message boxes and the control menu
constexpr uint8_t kDialogTitle = attr(7, 1);
constexpr uint8_t kMenuItem = attr(0, 15);  // the control menu's chosen item
constexpr uint8_t kShadow = attr(0, 8);
}  // namespace look

void drawDesktop(Screen& s);
// True while row `y` shows the desktop alone.
inline bool desktopOnly(const Screen& s, int y) {
    for (int x = 0; x < kScreenWidth; ++x)
        if (s.at(x, y) != Cell{look::kDesktopChar, look::kDesktop}) return false;
    return true;
}
void drawForm(Screen& s, Form& f);
// A command button outside any window (the message box's "OK").
void drawButton(Screen& s, Rect r, const Text& caption, uint8_t back, bool enabled, bool focused);
void drawShadow(Screen& s, Rect r);

// The cell of a control's access letter as drawn, or of its caption's first character.
Point captionCell(const Control& c);
Point captionCell(Rect button, const Text& caption);  // of a button drawn by drawButton

// Where the window's control-menu box stands.
Rect controlBoxRect(const Form& f);

}  // namespace platform
