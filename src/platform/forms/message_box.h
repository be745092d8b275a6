// The modal message box: its text wrapped into lines, its place on the screen, its picture.
// Application::MsgBox shows one and runs its modal loop.
#pragma once
#include <vector>

#include "platform/cp850.h"
#include "platform/screen.h"

namespace platform {

struct MessageBox {
    std::vector<Text> lines;
    Text title;
    Rect rect;  // the frame
    Rect ok;    // the "OK" button
};

// CR, LF and CR LF break lines; a line longer than `width` wraps at its last blank that
// fits, and a word longer than that is cut.
std::vector<Text> wrapMessage(const Text& text, int width = 76);

// Centred on the screen, as wide as its longest line or its title, "OK" centred below.
MessageBox layoutMessageBox(const Text& text, const Text& title);

void drawMessageBox(Screen& s, const MessageBox& box);

}  // namespace platform
