// The event loop: input, the timer, focus and access keys, and drawing. The control menu's
// keys and mouse are in control_menu.cpp, the message box's loop in message_box.cpp.
#include "platform/forms/application.h"

#include <algorithm>
#include <utility>

#include "platform/forms/control_menu.h"
#include "platform/failure.h"
#include "platform/forms/render.h"
#include "platform/services/clock.h"

namespace platform {

Application::Application(Backend& backend) : backend_(backend), machine_(backend) {}

void Application::load(Form& f) {
    form_ = &f;
    f.app = this;
    f.loaded = true;
    f.Visible = False;
    restartTimer();
    // Runs last, when the handler can already use f.app and the timer is armed.
    if (f.onLoad) f.onLoad();
}

void Application::show(Form& f) {
    f.Visible = True;
    f.focusFirst();
    redrawScreen();
}

int Application::run() {
    try {
        // Catches what endProgram() throws for End(); a PlatformFailure goes on to the caller. In
        // a VANTELO_NO_UNWINDING build endProgram() stops the program itself and nothing arrives
        // here.
        runUntil(kForever);
    } catch (const ProgramEnd& e) {
        return e.status;
    }
    return 0;
}

void Application::runUntil(int64_t t) {
    auto timerDue = [&] { return timerControl() && clock::absoluteTick(backend_.nowNs()) >= timerDue_; };
    // Each pass handles one thing at most, a timer event or an input event, and then tests again
    // whether the window is still loaded, since either may have closed it.
    while (form_ && form_->loaded) {
        // A clock set back would hold the timer until it caught up again.
        if (Control* c = timerControl();
            c && timerDue_ - clock::absoluteTick(backend_.nowNs()) > clock::intervalTicks(c->Interval))
            restartTimer();
        if (timerDue()) {
            fireTimer();
            continue;
        }
        // Waits until t or the timer's tick, whichever is sooner, so an idle window uses no
        // polling.
        auto e = backend_.waitInput(std::min(t, timerDeadlineNs()));
        if (e) {
            dispatch(*e);
            continue;
        }
        if (backend_.nowNs() >= t && !timerDue()) return;
    }
}

void Application::End(int status) { endProgram(status); }

void Application::close(Form& f) {
    f.loaded = false;
    f.Visible = False;
    // A menu left open would otherwise keep taking the keys if a window were loaded again.
    menuOpen_ = false;
}

// ---- timer

Control* Application::timerControl() const {
    if (!form_) return nullptr;
    for (auto& c : form_->controls())
        if (c->kind == Kind::Timer && c->Enabled && c->Interval > 0) return c.get();
    return nullptr;
}

int64_t Application::timerDeadlineNs() const { return timerControl() ? clock::tickStartNs(timerDue_) : kForever; }

void Application::restartTimer() {
    Control* t = timerControl();
    if (t) timerDue_ = clock::absoluteTick(backend_.nowNs()) + clock::intervalTicks(t->Interval);
}

void Application::fireTimer() {
    // Not null: runUntil() calls this only after timerDue() has found an active timer.
    Control* t = timerControl();
    // Periods that passed during a handler give this one event, not one each.
    skipPassedPeriods();
    if (t->onTimer) t->onTimer(*t);
    redrawScreen();
}

void Application::skipPassedPeriods() {
    Control* t = timerControl();
    if (!t) return;
    // Adding whole intervals keeps the timer's rhythm: due at 40 with an interval of 5 and now at
    // 52, it passes 45 and 50 and stops at 55. A due tick still ahead is left alone.
    const int64_t now = clock::absoluteTick(backend_.nowNs());
    while (timerDue_ <= now) timerDue_ += clock::intervalTicks(t->Interval);
}

// ---- drawing

void Application::draw() {
    // Later layers cover earlier ones, so the message boxes come last.
    drawDesktop(screen_);
    if (form_) drawForm(screen_, *form_);
    if (menuOpen_) drawControlMenu(screen_, layoutControlMenu(*form_));
    for (const MessageBox& b : boxes_) drawMessageBox(screen_, b);
}

Description Application::describe() {
    // Without an open menu the layout is only an empty placeholder, and describeScreen() gets a
    // null pointer in its place.
    const ControlMenu menu = menuOpen_ && form_ ? layoutControlMenu(*form_) : ControlMenu{};
    return describeScreen(form_, boxes_, menuOpen_ && form_ ? &menu : nullptr);
}

void Application::announce(const Text& sentence) { backend_.announce(sentence, Backend::Spoken::Event); }

// What a press there would start: "OK" while a box is open; while the control menu is, any
// press (outside, it closes the menu); else the window's menu box and the controls shown that
// take the focus, enabled or not, since a click waiting its turn finds them as they are then.
std::vector<Rect> Application::pressTargets() const {
    // The tests run in the order in which input is caught: a box comes before the menu, and the
    // menu before the window.
    if (!boxes_.empty()) return {boxes_.back().ok};
    if (!form_ || !form_->loaded || !form_->Visible) return {};
    if (menuOpen_) return {Rect{0, 0, kScreenWidth, kScreenHeight}};
    std::vector<Rect> cells;
    if (form_->ControlBox) cells.push_back(controlBoxRect(*form_));
    for (const auto& c : form_->controls())
        if (c->focusable() && c->shown()) cells.push_back(c->screenRect());
    return cells;
}

void Application::redrawScreen() {
    machine_.noteWork();
    // Sent only on a change: a timer event that merely alters a caption leaves the cells equal and
    // tells the backend nothing.
    if (std::vector<Rect> cells = pressTargets(); cells != pressTargets_) {
        pressTargets_ = std::move(cells);
        backend_.setPressTargets(pressTargets_);
    }
    // Comes ahead of the showsPictures() test, which would otherwise end the call before a
    // description was offered.
    if (backend_.wantsDescription()) backend_.describeWith([this] { return describe(); });
    if (!backend_.showsPictures()) return;
    draw();
    backend_.present(screen_);
}

// ---- input

void Application::dispatch(const InputEvent& e) {
    if (e.type == InputEvent::Type::Key)
        key(e.key);
    else
        mouse(e.mouse);
    if (form_ && form_->loaded) redrawScreen();
}

void Application::click(Control& c) {
    // Keys, access keys and the mouse all click through here, so this one test covers every route.
    if (!c.canTakeFocus()) return;
    if (c.kind == Kind::OptionButton) form_->select(c);
    if (c.onClick) c.onClick(c);
}

void Application::key(const KeyEvent& k) {
    if (menuOpen_) {
        menuKey(k);
        return;
    }
    // Tested before the Alt and plain branches, so a key that opens the menu does nothing else.
    if (opensMenu(k)) {
        menuOpen_ = true;
        return;
    }
    // Alt is looked at first: Ctrl+Alt with a letter still counts as an access key, while Ctrl
    // alone is dropped.
    if (k.alt)
        altKey(k);
    else if (!k.ctrl)
        plainKey(k);
}

void Application::altKey(const KeyEvent& k) {
    Form& f = *form_;
    if (k.key == Key::F4) {
        close(f);
    } else if (k.key == Key::Char) {
        if (Control* c = f.accessKeyTarget(k.ch)) {
            // The focus moves before the click, in the same order as for a mouse release.
            c->SetFocus();
            click(*c);
        }
    }
}

void Application::plainKey(const KeyEvent& k) {
    Form& f = *form_;
    Control* focus = f.focused();
    switch (k.key) {
    case Key::Tab: f.focusNext(false); break;
    case Key::BackTab: f.focusNext(true); break;
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
        // On any other kind of control the arrows do nothing.
        if (focus && focus->kind == Kind::OptionButton) nextOption(*focus, k.key == Key::Up || k.key == Key::Left);
        break;
    case Key::Enter:
        // A focused command button takes Enter; elsewhere it is the default button's.
        if (focus && focus->kind == Kind::CommandButton)
            click(*focus);
        else if (Control* d = f.defaultButton())
            click(*d);
        break;
    case Key::Escape:
        // Works wherever the focus is; a window without a cancel button ignores the key.
        if (Control* c = f.cancelButton()) click(*c);
        break;
    case Key::F1:
        if (Control* c = f.helpButton()) click(*c);
        break;
    case Key::Char:
        // The blank is the click key, so onKeyPress gets the other characters only.
        if (k.ch == ' ') {
            if (focus) click(*focus);
        } else if (focus && focus->onKeyPress) {
            int16_t code = k.ch;
            focus->onKeyPress(*focus, code);
        }
        break;
    default: break;
    }
}

// An arrow moves the focus within an option group and selects where it lands.
void Application::nextOption(Control& from, bool backward) {
    if (Control* n = form_->nextOption(from, backward)) {
        form_->setFocus(n);
        // click() does the selecting and then runs onClick, so an arrow has the same effect as a
        // mouse click on that option.
        click(*n);
    }
}

void Application::mouse(const MouseEvent& m) {
    Form& f = *form_;
    if (menuOpen_) {
        menuMouse(m);
        return;
    }
    if (opensMenu(m)) {
        menuOpen_ = true;
        // Forgets any earlier press, so no release after the menu closes can complete it.
        pressed_ = nullptr;
        return;
    }
    // Moves the focus without clicking. It stands before the button test, so it works whatever
    // button the event carries, and it leaves a pending press as it was.
    if (m.action == MouseEvent::Action::Focus) {
        Control* c = f.hit(m.x, m.y);
        if (c && c->focusable() && c->canTakeFocus()) c->SetFocus();
        return;
    }
    if (m.button != 0) return;
    if (m.action == MouseEvent::Action::Press) {
        Control* c = f.hit(m.x, m.y);
        pressed_ = c && c->focusable() && c->canTakeFocus() ? c : nullptr;
    } else if (m.action == MouseEvent::Action::Release) {
        Control* c = f.hit(m.x, m.y);
        Control* p = pressed_;
        // Cleared wherever the release lands, so one press gives one click at most.
        pressed_ = nullptr;
        // Asked again because a timer handler may have run since the press and changed the
        // control.
        if (c && c == p && c->canTakeFocus()) {
            c->SetFocus();
            click(*c);
        }
    }
}

}  // namespace platform
