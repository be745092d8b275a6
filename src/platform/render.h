// Drawing a window and its controls onto the text screen.
#pragma once
#include "platform/form.h"
#include "platform/screen.h"

namespace platform {

// Colours the platform chooses itself.
namespace look {
constexpr uint8_t kDesktop = attr(0, 8);
constexpr uint8_t kDesktopChar = 0xB0;    // ░
constexpr int kButtonText = 15;           // command-button captions
constexpr int kAccessKey = 14;            // the marked letter of a caption
constexpr int kDisabled = 8;              // text and borders of a disabled control
constexpr uint8_t kDialog = attr(7, 0);   // message boxes and the control menu
constexpr uint8_t kDialogTitle = attr(7, 1);
constexpr uint8_t kShadow = attr(0, 8);
}  // namespace look

void drawDesktop(Screen& s);
void drawForm(Screen& s, Form& f);
// A command button outside any window (the message box's "OK").
void drawButton(Screen& s, Rect r, const Text& caption, uint8_t back, bool enabled, bool focused);
void drawShadow(Screen& s, Rect r);

// Where the window's control-menu box stands.
Rect controlBoxRect(const Form& f);

}  // namespace platform
