// Telling the screen as a screen reader wants it, from the window, its open box and menu.
#include "platform/forms/description.h"

#include "platform/forms/control_menu.h"
#include "platform/forms/form.h"
#include "platform/forms/message_box.h"
#include "platform/forms/render.h"

namespace platform {

namespace {

using Role = Description::Role;

// Climbs to the window, so a disabled frame disables what it holds even when the control's own
// Enabled is set.
bool enabled(const Control& c) {
    for (const Control* p = &c; p; p = p->container)
        if (!p->Enabled) return false;
    return true;
}

std::string idOf(const Control& c) { return c.Index ? c.name + "(" + std::to_string(c.Index) + ")" : c.name; }

Role roleOf(Kind k) {
    switch (k) {
    case Kind::Form: return Role::Window;
    case Kind::Frame: return Role::Frame;
    case Kind::CommandButton: return Role::Button;
    case Kind::OptionButton: return Role::Option;
    default: return Role::Label;
    }
}

// The node of the nearest of `c` and its containers that was placed; else the window's.
int parentIndex(const std::vector<std::pair<const Control*, int>>& placed, const Control* c) {
    for (; c; c = c->container)
        for (const auto& [control, index] : placed)
            if (control == c) return index;
    return 0;
}

// Adds the window's node, then one node for each control told, in the order they were added to the
// window. A container is added before what it holds, so its index is already in `placed` when a
// child looks for its parent. The window must come first, as index 0 stands for it.
void describeForm(Description& d, Form& f, bool focusHere) {
    // Not a plain read: Form::focused() moves the focus on when its holder has become hidden or
    // disabled. With a box or the menu open it is not asked, and no control is marked as focused.
    Control* focus = focusHere ? f.focused() : nullptr;
    // A control left out gives its place as parent to what it holds.
    std::vector<std::pair<const Control*, int>> placed{{&f, 0}};
    d.nodes.push_back(
        {Role::Window, f.name, f.Caption, {}, 0, enabled(f), false, false, false, {}, f.screenRect(), -1});
    for (auto& up : f.controls()) {
        const Control& c = *up;
        if (c.kind == Kind::Timer || !c.shown()) continue;
        std::optional<Text> name;
        // Three outcomes: no value keeps the caption as the name, an empty text leaves the control
        // out, and other text replaces the caption.
        if (f.accessibleName) name = f.accessibleName(c);
        if (name && name->empty()) continue;
        Description::Node n;
        n.role = roleOf(c.kind);
        n.id = idOf(c);
        n.name = name ? *name : c.shownCaption();
        // A label or frame may have "&" in its caption, but accessKeyTarget() passes over it, so
        // no key is told for it.
        n.accessKey = c.focusable() ? c.accessKey() : 0;
        n.enabled = enabled(c);
        n.selected = (c.kind == Kind::CommandButton || c.kind == Kind::OptionButton) && c.Value;
        n.focused = &c == focus;
        n.current = f.accessibleCurrent && f.accessibleCurrent(c);
        if (n.role == Role::Option)
            n.group = c.container && c.container->kind == Kind::Frame ? c.container->shownCaption() : f.optionsName;
        n.rect = c.screenRect();
        n.parent = parentIndex(placed, c.container);
        if (n.focused) {
            // The node is not pushed yet, so the present size is the index it will get; the same
            // holds for `placed` below.
            d.focus = int(d.nodes.size());
            d.cursor = captionCell(c);
        }
        placed.push_back({&c, int(d.nodes.size())});
        d.nodes.push_back(std::move(n));
    }
}

}  // namespace

// Goes from the bottom of the screen to the top: window, menu, boxes. Each later layer overwrites
// focus, modal and cursor, so the topmost one has them at the end. A missing or hidden window adds
// no node, and neither does its menu, but boxes are still told.
Description describeScreen(Form* form, const std::vector<MessageBox>& boxes, const ControlMenu* menu) {
    Description d;
    const bool window = form && form->Visible;
    if (window) describeForm(d, *form, boxes.empty() && !menu);
    if (window && menu) {
        // Taken before the push, this is the menu's own index, which its item uses as parent.
        // After a window of 5 nodes the menu is 5 and the item 6.
        d.modal = int(d.nodes.size());
        d.nodes.push_back(
            {Role::Menu, "ControlMenu", form->Caption, {}, 0, true, false, false, false, {}, menu->rect, -1});
        d.focus = int(d.nodes.size());
        d.cursor = Point{menu->item.x + 1, menu->item.y};
        d.nodes.push_back({Role::MenuItem,
                           "ControlMenu.Fermer",
                           "Fermer",
                           {},
                           'f',
                           true,
                           false,
                           true,
                           false,
                           {},
                           menu->item,
                           d.modal});
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const MessageBox& b = boxes[i];
        const std::string id = i == 0 ? "MsgBox" : "MsgBox" + std::to_string(i + 1);
        Text text;
        for (std::size_t k = 0; k < b.lines.size(); ++k) text += (k ? "\n" : "") + b.lines[k];
        // Only the last box takes the focus. With 5 nodes before them, two boxes stand at 5 and 7
        // with their buttons at 6 and 8; modal ends as 7 and focus as 8.
        const bool top = i + 1 == boxes.size();
        const int box = int(d.nodes.size());
        d.nodes.push_back({Role::Dialog, id, b.title, text, 0, true, false, false, false, {}, b.rect, -1});
        d.nodes.push_back({Role::Button, id + ".OK", "OK", {}, 'o', true, false, top, false, {}, b.ok, box});
        if (top) {
            d.modal = box;
            d.focus = box + 1;
            d.cursor = captionCell(b.ok, "OK");
        }
    }
    return d;
}

}  // namespace platform
