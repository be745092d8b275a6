// The event loop: one event at a time, each handler to its end, and the modal boxes.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/services/machine.h"

namespace platform {

class Application {
public:
    explicit Application(Backend& backend);

    Machine& machine() { return machine_; }
    const Screen& screen() const { return screen_; }

    // Raises the window's Load event while it is still hidden.
    void load(Form& f);
    // Makes it visible, gives the focus to the first Tab stop and draws it.
    void show(Form& f);

    // Runs events until no window is loaded (status 0) or the program ends; returns the status.
    int run();
    // Runs events until the clock reaches `t` with nothing left to handle (headless tests);
    // a ProgramEnd passes through.
    void runUntil(int64_t t);

    // Paints the window and any open box on the screen and shows it.
    void refresh();

    // A modal message box; button set 0 is the single "OK". Returns the button's code, 1.
    int16_t MsgBox(const Text& text, int16_t buttons = 0, const Text& title = {});
    // Ends the program at once.
    [[noreturn]] void End(int status = 0);
    // Unloads the window, as its control menu's "Fermer" does.
    void close(Form& f);

    // The message box's lines, wrapped at blanks within 76 columns.
    static std::vector<Text> wrap(const Text& text, int width = 76);

    static constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

private:
    Backend& backend_;
    Machine machine_;
    Form* form_ = nullptr;
    Screen screen_;
    Control* pressed_ = nullptr;  // mouse press waiting for its release
    bool menuOpen_ = false;
    struct Box {
        std::vector<Text> lines;
        Text title;
        Rect rect, ok;
    };
    std::vector<Box> boxes_;
    int64_t timerDue_ = kForever;  // absolute tick of the next Timer event

    void dispatch(const InputEvent& e);
    void key(const KeyEvent& k);
    void mouse(const MouseEvent& m);
    void menuKey(const KeyEvent& k);
    void menuMouse(const MouseEvent& m);
    void click(Control& c);
    void fireTimer();
    void restartTimer();
    int64_t timerDeadlineNs() const;
    Control* timerControl() const;
    Rect menuRect() const;
    Rect menuItemRect() const;
    void draw();
};

}  // namespace platform
