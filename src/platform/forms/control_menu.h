// The window's control menu: its one item "Fermer" (Alt+F4) under the control-menu box, its
// place, its picture. Application opens it and runs its keys and mouse (control_menu.cpp).
#pragma once
#include "platform/forms/form.h"
#include "platform/screen.h"

namespace platform {

struct ControlMenu {
    Rect rect;  // the frame
    Rect item;  // "Fermer"
};

// Under the window's control-menu box.
ControlMenu layoutControlMenu(const Form& f);

void drawControlMenu(Screen& s, const ControlMenu& menu);

}  // namespace platform
