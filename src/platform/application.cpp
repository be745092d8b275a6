/*
 * Runs one window from the backend's events: each key, mouse action or due timer goes to the
 * control it concerns, and the picture is then repainted. load() has to come first, since the loop
 * in runUntil() works on the window it sets and stops once close() marks that window unloaded.
 * End() leaves by an exception instead, which run() turns into the exit status. Handlers, menu and
 * loop share the timer's due tick, the open-menu flag and the control waiting for its mouse
 * release. MsgBox() reads the same backend in a nested loop, so the window gets neither input nor
 * timer events until it returns.
 */
#include "platform/application.h"

#include <algorithm>

#include "platform/failure.h"
#include "platform/render.h"
#include "platform/services/clock.h"

namespace platform {

Application::Application(Backend& backend) : backend_(backend), machine_(backend) {}

void Application::load(Form& f) {
    form_ = &f;
    f.app = this;
    f.loaded = true;
    f.Visible = False;
    // Armed before the Load handler, so the first period counts from here even when that handler
    // is slow.
    restartTimer();
    if (f.onLoad) f.onLoad();
}

void Application::show(Form& f) {
    f.Visible = True;
    f.focusFirst();
    refresh();
}

int Application::run() {
    try {
        // Only ProgramEnd is caught around this call; a PlatformFailure goes on to the caller.
        runUntil(kForever);
    } catch (const ProgramEnd& e) {
        return e.status;
    }
    return 0;
}

void Application::runUntil(int64_t t) {
    auto timerDue = [&] { return timerControl() && clock::absoluteTick(backend_.nowNs()) >= timerDue_; };
    // The first test below also arms a timer enabled after load(): timerDue_ may still be
    // kForever, further off than one interval, and is then set afresh.
    while (form_ && form_->loaded) {
        // A clock set back would hold the timer until it caught up again.
        if (Control* c = timerControl();
            c && timerDue_ - clock::absoluteTick(backend_.nowNs()) > clock::intervalTicks(c->Interval))
            restartTimer();
        // A due timer goes ahead of input that is already waiting.
        if (timerDue()) {
            fireTimer();
            continue;
        }
        auto e = backend_.waitInput(std::min(t, timerDeadlineNs()));
        if (e) {
            dispatch(*e);
            continue;
        }
        // A wait that ended for the timer goes round again; a timer due exactly at t still fires
        // before the return.
        if (backend_.nowNs() >= t && !timerDue()) return;
    }
}

void Application::End(int status) { throw ProgramEnd{status}; }

// The Form itself stays and form_ still points to it, so a handler that closes its own window can
// finish; the loop ends at its next test.
void Application::close(Form& f) {
    f.loaded = false;
    f.Visible = False;
    menuOpen_ = false;
}

// ---- timer

Control* Application::timerControl() const {
    if (!form_) return nullptr;
    // The first active timer in the controls' order is the one served, as timerDue_ holds a single
    // due tick.
    for (auto& c : form_->controls())
        if (c->kind == Kind::Timer && c->Enabled && c->Interval > 0) return c.get();
    return nullptr;
}

int64_t Application::timerDeadlineNs() const {
    return timerControl() ? clock::tickStartNs(timerDue_) : kForever;
}

void Application::restartTimer() {
    Control* t = timerControl();
    // With no active timer the old due tick is kept; timerDeadlineNs() ignores it then.
    if (t) timerDue_ = clock::absoluteTick(backend_.nowNs()) + clock::intervalTicks(t->Interval);
}

void Application::fireTimer() {
    Control* t = timerControl();
    // Periods that passed during a handler give this one event, not one each.
    int64_t now = clock::absoluteTick(backend_.nowNs());
    // Whole periods are added, which keeps the rhythm: with a period of 18, due at 100 and now at
    // 130, the due tick goes to 118, then 136, and the handler runs once.
    int64_t period = clock::intervalTicks(t->Interval);
    while (timerDue_ <= now) timerDue_ += period;
    if (t->onTimer) t->onTimer(*t);
    refresh();
}

// ---- drawing

Rect Application::menuRect() const { return {form_->Left + 1, form_->Top + 1, 19, 3}; }
Rect Application::menuItemRect() const {
    Rect r = menuRect();
    return {r.x + 1, r.y + 1, r.w - 2, 1};
}

void Application::draw() {
    // Painted from back to front: desktop, window, menu, then the boxes, the last opened on top.
    drawDesktop(screen_);
    if (form_) drawForm(screen_, *form_);
    if (menuOpen_) {
        Rect r = menuRect(), item = menuItemRect();
        screen_.fill(r, ' ', look::kDialog);
        screen_.box(r, look::kDialog);
        const uint8_t sel = attr(0, 15);
        screen_.fill(item, ' ', sel);
        screen_.text(item.x + 1, item.y, "Fermer", sel);
        // Put after the whole word, which would otherwise cover the access key's colour.
        screen_.put(item.x + 1, item.y, 'F', attr(0, look::kAccessKey));
        // Six characters starting seven from the right edge leave one blank at the end.
        screen_.text(item.x + item.w - 7, item.y, "Alt+F4", sel);
        drawShadow(screen_, r);
    }
    for (const Box& b : boxes_) {
        screen_.fill(b.rect, ' ', look::kDialog);
        screen_.box(b.rect, look::kDialog);
        if (!b.title.empty()) {
            Text t = " " + b.title + " ";
            screen_.text(b.rect.x + (b.rect.w - int(t.size())) / 2, b.rect.y, t, look::kDialogTitle);
        }
        for (std::size_t i = 0; i < b.lines.size(); ++i)
            screen_.text(b.rect.x + 2, b.rect.y + 2 + int(i), b.lines[i], look::kDialog);
        drawButton(screen_, b.ok, "OK", 7, true, true);
        drawShadow(screen_, b.rect);
    }
}

void Application::refresh() {
    machine_.noteWork();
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
    // A handler may have closed the window, which is then not painted again.
    if (form_ && form_->loaded) refresh();
}

void Application::click(Control& c) {
    if (!c.canTakeFocus()) return;
    // Selected before the handler runs, so that onClick already finds the new choice.
    if (c.kind == Kind::OptionButton) form_->select(c);
    if (c.onClick) c.onClick(c);
}

void Application::key(const KeyEvent& k) {
    Form& f = *form_;
    if (menuOpen_) {
        menuKey(k);
        return;
    }
    if (k.alt) {
        if (k.key == Key::Char && k.ch == ' ') {
            menuOpen_ = f.ControlBox != 0;
        } else if (k.key == Key::F4) {
            close(f);
        } else if (k.key == Key::Char) {
            if (Control* c = f.accessKeyTarget(k.ch)) {
                c->SetFocus();
                click(*c);
            }
        }
        // Every Alt combination ends here, so none reaches onKeyPress or the focused button.
        return;
    }
    if (k.ctrl) return;
    Control* focus = f.focused();
    switch (k.key) {
    case Key::Tab: f.focusNext(false); break;
    case Key::BackTab: f.focusNext(true); break;
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
        if (focus && focus->kind == Kind::OptionButton) {
            if (Control* n = f.nextOption(*focus, k.key == Key::Up || k.key == Key::Left)) {
                f.setFocus(n);
                click(*n);
            }
        }
        break;
    case Key::Enter:
        // A focused command button takes Enter; elsewhere it is the default button's.
        if (focus && focus->kind == Kind::CommandButton)
            click(*focus);
        else if (Control* d = f.defaultButton())
            click(*d);
        break;
    case Key::Escape:
        if (Control* c = f.cancelButton()) click(*c);
        break;
    case Key::Char:
        // A blank clicks the focused control and is never handed to onKeyPress.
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

void Application::mouse(const MouseEvent& m) {
    Form& f = *form_;
    if (menuOpen_) {
        menuMouse(m);
        return;
    }
    if (m.button != 0) return;
    if (m.action == MouseEvent::Action::Press) {
        if (f.ControlBox && controlBoxRect(f).contains(m.x, m.y)) {
            menuOpen_ = true;
            pressed_ = nullptr;
            return;
        }
        Control* c = f.hit(m.x, m.y);
        pressed_ = c && c->focusable() && c->canTakeFocus() ? c : nullptr;
    } else if (m.action == MouseEvent::Action::Release) {
        Control* c = f.hit(m.x, m.y);
        Control* p = pressed_;
        pressed_ = nullptr;
        // The release must hit the control that was pressed, and it is asked again whether it
        // takes the focus, because a timer handler may have changed it in between.
        if (c && c == p && c->canTakeFocus()) {
            c->SetFocus();
            click(*c);
        }
    }
}

void Application::menuKey(const KeyEvent& k) {
    if (k.key == Key::Enter || (k.key == Key::Char && (k.ch == 'f' || k.ch == 'F')) || (k.alt && k.key == Key::F4))
        close(*form_);
    else if (k.key == Key::Escape || (k.alt && k.key == Key::Char && k.ch == ' '))
        menuOpen_ = false;
}

// The item acts on the release alone, so one drag from the menu box to "Fermer" works; a press
// outside just closes the menu.
void Application::menuMouse(const MouseEvent& m) {
    if (m.button != 0) return;
    if (m.action == MouseEvent::Action::Press) {
        if (!menuRect().contains(m.x, m.y)) menuOpen_ = false;
    } else if (m.action == MouseEvent::Action::Release && menuItemRect().contains(m.x, m.y)) {
        close(*form_);
    }
}

// ---- message box

std::vector<Text> Application::wrap(const Text& text, int width) {
    std::vector<Text> lines;
    // Starts with one paragraph, so an empty text still gives one empty line.
    std::vector<Text> paragraphs(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR followed by LF is one break, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back() += c;
        }
    }
    const auto w = std::size_t(width);
    for (Text p : paragraphs) {
        // The search starts at index w, one past the last column, so a line may fill the width: at
        // width 5, "hello world" is cut at index 5 into "hello" and "world".
        while (p.size() > w) {
            // The last blank that lets the line fit; a word too long is cut.
            std::size_t cut = p.rfind(' ', w);
            // A blank at index 0 counts as none, since cutting there would give an empty line.
            if (cut == Text::npos || cut == 0) {
                lines.push_back(p.substr(0, w));
                p.erase(0, w);
            } else {
                lines.push_back(p.substr(0, cut));
                p.erase(0, cut + 1);
            }
        }
        lines.push_back(p);
    }
    return lines;
}

int16_t Application::MsgBox(const Text& text, int16_t buttons, const Text& title) {
    if (buttons != 0) fail("MsgBox: only the button set 0 is available");
    Box b;
    b.lines = wrap(text);
    b.title = title;
    // The five rows besides the text are the two borders, a blank row above and below it, and the
    // button's row; lines beyond the limit are dropped.
    const int maxLines = kScreenHeight - 5;
    if (int(b.lines.size()) > maxLines) b.lines.resize(std::size_t(maxLines));
    int width = 8;
    for (auto& l : b.lines) width = std::max(width, int(l.size()));
    width = std::max(width, std::min(int(title.size()) + 2, 76));
    // A border and a blank on each side add four columns. With 3 lines of 30 characters on the 80
    // by 25 screen, the box is 34 by 8 at column 23, row 8, and "OK" starts at column 36, row 14.
    const int w = width + 4, h = int(b.lines.size()) + 5;
    b.rect = {(kScreenWidth - w) / 2, (kScreenHeight - h) / 2, w, h};
    b.ok = {b.rect.x + (w - 8) / 2, b.rect.y + h - 2, 8, 1};
    boxes_.push_back(b);
    // A press made before the box opened must not become a click after it closes.
    pressed_ = nullptr;
    refresh();

    bool okPressed = false;
    for (bool done = false; !done;) {
        auto e = backend_.waitInput(kForever);
        if (!e) continue;
        // Everything else meant for the window is dropped while the box is open.
        if (e->type == InputEvent::Type::Key) {
            const KeyEvent& k = e->key;
            done = k.key == Key::Enter || k.key == Key::Escape ||
                   (k.key == Key::Char && (k.ch == ' ' || ((k.ch == 'o' || k.ch == 'O') && k.alt)));
        } else if (e->mouse.button == 0) {
            bool on = boxes_.back().ok.contains(e->mouse.x, e->mouse.y);
            // Each press sets this anew, so "OK" needs both press and release on it; the release
            // of an earlier press does not close the box.
            if (e->mouse.action == MouseEvent::Action::Press) okPressed = on;
            if (e->mouse.action == MouseEvent::Action::Release) done = okPressed && on;
        }
    }
    boxes_.pop_back();
    // Timer periods due while the box was open are lost, not caught up.
    if (Control* t = timerControl()) {
        int64_t now = clock::absoluteTick(backend_.nowNs());
        while (timerDue_ <= now) timerDue_ += clock::intervalTicks(t->Interval);
    }
    refresh();
    return 1;
}

}  // namespace platform
