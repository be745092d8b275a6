// The event loop: one event at a time, each handler to its end, and the modal boxes.
// The message box and the control menu have their own files (message_box.cpp, control_menu.cpp).
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/backend.h"
#include "platform/forms/form.h"
#include "platform/forms/message_box.h"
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

    // Draws the whole screen, the window and any open box, and shows it. Form::Refresh,
    // the program's own operation, comes here.
    void redrawScreen();

    // Tells in words what has just happened, for those who do not see the screen (Backend::announce).
    void announce(const Text& sentence);
    // What the screen shows now, as a screen reader wants it.
    Description describe();

    // A modal message box; button set 0 is the single "OK". Returns the button's code, 1.
    // Its own event loop runs until "OK" is pressed; the window gets nothing meanwhile.
    int16_t MsgBox(const Text& text, int16_t buttons = 0, const Text& title = {});
    // Ends the program at once.
    [[noreturn]] void End(int status = 0);
    // Unloads the window, as its control menu's "Fermer" does.
    void close(Form& f);

    static constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

private:
    Backend& backend_;
    Machine machine_;
    Form* form_ = nullptr;
    Screen screen_;
    Control* pressed_ = nullptr;  // mouse press waiting for its release
    bool menuOpen_ = false;
    std::vector<MessageBox> boxes_;
    int64_t timerDue_ = kForever;     // absolute tick of the next Timer event
    std::vector<Rect> pressTargets_;  // as the backend was last told

    void dispatch(const InputEvent& e);
    void key(const KeyEvent& k);
    void altKey(const KeyEvent& k);
    void plainKey(const KeyEvent& k);  // neither Alt nor Ctrl
    void nextOption(Control& from, bool backward);
    void mouse(const MouseEvent& m);
    bool opensMenu(const KeyEvent& k) const;
    bool opensMenu(const MouseEvent& m) const;
    void menuKey(const KeyEvent& k);
    void menuMouse(const MouseEvent& m);
    void click(Control& c);
    void fireTimer();
    void restartTimer();
    void skipPassedPeriods();  // periods already due are not caught up
    int64_t timerDeadlineNs() const;
    Control* timerControl() const;
    void draw();
    std::vector<Rect> pressTargets() const;
};

}  // namespace platform
