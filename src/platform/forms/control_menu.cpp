// The window's control menu: layout, picture, and its keys and mouse while it is open.
#include "platform/forms/control_menu.h"

#include "platform/forms/application.h"
#include "platform/forms/render.h"

namespace platform {

// The place follows from the window's Left and Top alone. With Left 10 and Top 5 the frame starts
// at 11, 6 and is 19 by 3 cells; the item inside its border starts at 12, 7 and is 17 by 1.
ControlMenu layoutControlMenu(const Form& f) {
    const Rect r{f.Left + 1, f.Top + 1, 19, 3};
    return {r, {r.x + 1, r.y + 1, r.w - 2, 1}};
}

void drawControlMenu(Screen& s, const ControlMenu& m) {
    s.fill(m.rect, ' ', look::kDialog);
    s.box(m.rect, look::kDialog);
    s.fill(m.item, ' ', look::kMenuItem);
    s.text(m.item.x + 1, m.item.y, "Fermer", look::kMenuItem);
    // Written after the whole word, so that only the letter's foreground changes and the item's
    // background stays.
    s.put(m.item.x + 1, m.item.y, 'F', attr(backOf(look::kMenuItem), look::kAccessKey));
    // Six characters starting 7 cells before the item's end leave one blank cell at the right.
    s.text(m.item.x + m.item.w - 7, m.item.y, "Alt+F4", look::kMenuItem);
    drawShadow(s, m.rect);
}

bool Application::opensMenu(const KeyEvent& k) const {
    return k.alt && k.key == Key::Char && k.ch == ' ' && form_->ControlBox != 0;
}

bool Application::opensMenu(const MouseEvent& m) const {
    return m.button == 0 && m.action == MouseEvent::Action::Press && form_->ControlBox &&
           controlBoxRect(*form_).contains(m.x, m.y);
}

// Alt is not looked at for the letter, so F closes the window with or without it, while Space
// needs Alt. Other keys leave the menu open and go nowhere else from here.
void Application::menuKey(const KeyEvent& k) {
    if (k.key == Key::Enter || (k.key == Key::Char && (k.ch == 'f' || k.ch == 'F')) || (k.alt && k.key == Key::F4))
        close(*form_);
    else if (k.key == Key::Escape || (k.alt && k.key == Key::Char && k.ch == ' '))
        menuOpen_ = false;
}

void Application::menuMouse(const MouseEvent& m) {
    if (m.button != 0) return;
    const ControlMenu menu = layoutControlMenu(*form_);
    if (m.action == MouseEvent::Action::Press) {
        // A press on the item does nothing yet: the window closes on a release there, wherever the
        // button went down. A press on the frame keeps the menu open.
        if (!menu.rect.contains(m.x, m.y)) menuOpen_ = false;
    } else if (m.action == MouseEvent::Action::Release && menu.item.contains(m.x, m.y)) {
        close(*form_);
    }
}

}  // namespace platform
