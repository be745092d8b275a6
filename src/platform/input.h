// Input events as the forms engine sees them, whatever device they came from.
#pragma once
#include <cstdint>

namespace platform {

enum class Key : uint8_t {
    None,
    Char,  // a printable character: `ch` holds its code page 850 byte
    Enter,
    Escape,
    Tab,
    BackTab,  // Shift+Tab
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct KeyEvent {
    Key key = Key::None;
    uint8_t ch = 0;  // Key::Char only; Alt+Space is Key::Char ' ' with alt
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool operator==(const KeyEvent&) const = default;
};

struct MouseEvent {
    // Focus: a screen reader put its focus on the control at (x, y), which takes the game's
    // focus as well, pressed by nothing.
    enum class Action : uint8_t { Press, Release, Move, WheelUp, WheelDown, Focus };
    Action action = Action::Press;
    int button = 0;    // 0 left, 1 middle, 2 right
    int x = 0, y = 0;  // cell, 0-based; the terminal's own cells until a backend maps them
    bool operator==(const MouseEvent&) const = default;
};

struct InputEvent {
    enum class Type : uint8_t { Key, Mouse };
    Type type = Type::Key;
    KeyEvent key{};
    MouseEvent mouse{};
    bool operator==(const InputEvent&) const = default;

    static InputEvent of(KeyEvent k) { return {Type::Key, k, {}}; }
    static InputEvent of(MouseEvent m) { return {Type::Mouse, {}, m}; }
};

}  // namespace platform
