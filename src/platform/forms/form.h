// A window and its controls: creation, lookup, focus order and access keys.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"

namespace platform {

class Application;

class Form : public Control {
public:
    Form();

    // Adds a control inside `in` (nullptr: directly on the window), in drawing order.
    Control& add(Kind kind, std::string name, int16_t index, Control* in);
    Control* find(std::string_view name, int16_t index = 0) const;
    Control& get(std::string_view name, int16_t index = 0) const;  // fails when missing
    ControlArray<> array(std::string_view name) const;

    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    std::function<void()> onLoad;
    // The name a screen reader says for a control whose caption says too little, asked each
    // time the screen is described: nullopt keeps the caption as shown; an empty text leaves
    // the control out (what it holds stays, under its container). Unset: every caption.
    std::function<std::optional<Text>(const Control&)> accessibleName;
    // The control a screen reader is told is the current one of its kind (whose turn it is),
    // asked in the same way; unset: none.
    std::function<bool(const Control&)> accessibleCurrent;
    // What a screen reader calls the option buttons on the window itself, as one group (those
    // in a frame are named by its caption).
    Text optionsName;
    bool loaded = false;
    // The button that F1, the help key, presses, as Enter and Esc press the Default and
    // Cancel ones; none by default.
    Control* help = nullptr;
    Application* app = nullptr;

    // Paints every change at once.
    void Refresh();

    // The focused control; when it can no longer take the focus (hidden or disabled
    // meanwhile) the focus first moves on to the next control that can.
    Control* focused();
    void setFocus(Control* c) { focus_ = c; }
    // Tab and Shift+Tab: the next Tab stop in TabIndex order, wrapping.
    void focusNext(bool backward);
    // The first Tab stop counting TabIndex up from 0.
    void focusFirst();
    // Arrow keys on an option button: its group in TabIndex order, wrapping.
    Control* nextOption(const Control& from, bool backward) const;

    Control* accessKeyTarget(uint8_t key) const;
    Control* defaultButton() const;
    Control* cancelButton() const;
    Control* helpButton() const;  // `help`, while it can be pressed
    // The top-most visible control whose cells hold (x, y), frames included.
    Control* hit(int x, int y) const;

    // Selects an option button and clears the others of its group.
    void select(Control& option);

private:
    std::vector<std::unique_ptr<Control>> controls_;
    Control* focus_ = nullptr;
    std::vector<Control*> tabOrder() const;
};

}  // namespace platform
