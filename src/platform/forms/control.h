// A control of a window: its kind, its stored properties and its event slots.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cp850.h"
#include "platform/screen.h"

namespace platform {

// Truth values of properties, as the forms platform stores them.
constexpr int16_t True = -1;
constexpr int16_t False = 0;

enum class Kind : uint8_t { Form, Frame, Label, CommandButton, OptionButton, Timer };

class Form;

class Control {
public:
    Kind kind = Kind::Label;
    std::string name;
    int16_t Index = 0;  // element number in a control array, from 1; 0 when not in an array

    // Stored properties. Positions are cells relative to the inside of the container.
    uint8_t Left = 0, Top = 0, Width = 0, Height = 0;
    int16_t Enabled = True;
    int16_t Visible = True;
    uint8_t BackColor = 0, ForeColor = 0;
    Text Caption;
    uint8_t TabIndex = 0;
    int16_t TabStop = False;
    int16_t Default = False, Cancel = False;
    int16_t Value = False;  // command button pressed, option button selected
    int16_t AutoSize = False;
    uint8_t Alignment = 0;  // 0 left, 1 right
    uint16_t Interval = 0;  // timer, milliseconds
    uint8_t BorderStyle = 0;
    int16_t ControlBox = False, MinButton = False, MaxButton = False;
    uint8_t WindowState = 0;  // kept as the window is described; it is always shown normal

    Control* container = nullptr;  // nullptr for the window itself
    Form* form = nullptr;

    // Event slots; the window's program binds the ones it handles.
    std::function<void(Control&)> onClick;
    std::function<void(Control&, int16_t& keyAscii)> onKeyPress;
    std::function<void(Control&)> onTimer;

    // Gives this control the keyboard focus; it must be visible and enabled.
    void SetFocus();

    bool canTakeFocus() const;  // visible and enabled, with its containers
    bool shown() const;         // visible, with its containers
    bool focusable() const { return kind == Kind::CommandButton || kind == Kind::OptionButton; }
    // The access key marked by "&" in the caption (lowercase), or 0.
    uint8_t accessKey() const;
    // Caption without its "&" marks, and the position of the marked character (or -1).
    Text shownCaption(int* markPos = nullptr) const;
    std::size_t shownLength() const;  // of shownCaption()
    // Outer rectangle on the screen.
    Rect screenRect() const;
};

// One element of a control array by its number, as handlers address them.
template <class C = Control>
class ControlArray {
public:
    std::vector<C*> elements;  // element k at position k-1
    C& operator()(int16_t k) const;
};

}  // namespace platform
