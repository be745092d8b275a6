// What is on the screen, told as a screen reader wants it: the window and its visible controls,
// an open message box as a dialog, the open control menu as a menu, and where the focus is.
//
// A backend that wants it (Backend::wantsDescription) receives one with every picture, by
// Backend::describe, right before the present() of the same picture; the others cost nothing.
// It comes again with every picture, changed or not (a roll makes some forty): compare it with
// the last one (operator==) to do nothing when nothing changed. The sentences that tell what
// happens come apart, by Backend::announce.
//
// Nothing here acts: a control is pressed as the user presses it, by a click on its cells
// (`rect`), Enter or Space on the focus, or Alt with its `accessKey`.
//
// Hidden controls are left out, and so are those the window's program leaves out (the pips of
// a die, labels that another control's name already tells): a frame left with no child, like a
// die, is one thing that its name tells whole ("Dé 1 : 5").
//
// All texts are code page 850 bytes, as everywhere in the program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp850.h"
#include "platform/screen.h"

namespace platform {

class Form;
struct MessageBox;
struct ControlMenu;

struct Description {
    enum class Role : uint8_t {
        Window,    // the program's window; its name is its title
        Frame,     // a bordered box; its children are what it holds
        Label,     // static text
        Button,    // a command button; `selected` is its Value (pressed)
        Option,    // an option button; options with the same parent are one group, `selected` marks the chosen one
        Dialog,    // an open message box: `name` its title (may be empty), `text` its message; its child is its button
        Menu,      // the window's open control menu; its children are its items
        MenuItem,  // an item of the menu
    };

    struct Node {
        Role role = Role::Label;
        // Stable over pictures: the control's name, with "(k)" for element k of a control array
        // ("Volet(3)"); "Vantelo" for the window; "MsgBox" and "MsgBox.OK" for the open box (a
        // box opened over another gets "MsgBox2"...), "ControlMenu" and "ControlMenu.Fermer".
        std::string id;
        // What a reader says for it: the caption as shown (without "&"), or the name the
        // window's program gives it (Form::accessibleName).
        Text name;
        Text text;  // a dialog's message, its lines joined by "\n"; empty otherwise
        // The letter after "&" in lowercase: Alt with it clicks the control; 0 none. A box's "OK" has
        // 'o' (Enter, Esc and Space press it too), the menu's "Fermer" 'f' (alone or with Alt).
        uint8_t accessKey = 0;
        bool enabled = true;  // disabled controls are shown but do not answer
        bool selected = false;
        bool focused = false;
        bool current = false;  // the current one of its kind (Form::accessibleCurrent)
        // An option's group, as a reader names it: its frame's caption, or Form::optionsName.
        Text group;
        Rect rect;        // its cells on the 80 x 25 screen
        int parent = -1;  // index in `nodes` of what holds it (0 for the window); -1 for the window, a dialog, the menu

        bool operator==(const Node&) const = default;
    };

    // Drawing order: the window first (while it is shown), a parent before its children, what is
    // on top (menu, box) last.
    std::vector<Node> nodes;
    int focus = -1;  // index of the node with the keyboard focus, -1 none
    int modal = -1;  // index of the open dialog or menu, -1 none: while it is open nothing else answers
    // Where a reader's cursor belongs: the focused control's access letter or its caption's first cell.
    std::optional<Point> cursor;

    bool operator==(const Description&) const = default;
};

// The description of the screen that shows `form` (nullptr: none), the open `boxes` (the last
// on top) and the control menu when `menu` is set.
Description describeScreen(Form* form, const std::vector<MessageBox>& boxes, const ControlMenu* menu);

}  // namespace platform
