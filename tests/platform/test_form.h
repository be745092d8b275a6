// A small window of its own for the forms engine's tests: two buttons, an option group, a timer.
#pragma once
#include <vector>

#include "platform/forms/application.h"
#include "platform/failure.h"
#include "platform/headless/headless.h"

namespace platform::test {

// Builds a one-form program on the headless backend, loaded and shown by the time the constructor
// returns. A test then queues input or lets virtual time pass and calls run, while the controls'
// handlers write to counters and a key list that the test reads afterwards. The second button ends
// the program with status 7, which run hands back as its result.
struct TestForm {
    HeadlessBackend hl;
    Application app{hl};
    Form f;
    Control *ok, *no, *a, *b, *timer;
    int clicks = 0, timers = 0;
    std::vector<int16_t> keys;

    TestForm() {
        f.Caption = "TEST";
        f.Left = 10;
        f.Top = 5;
        f.Width = 40;
        f.Height = 10;
        f.BackColor = 1;
        f.ControlBox = True;
        ok = &f.add(Kind::CommandButton, "ok", 0, nullptr);
        *ok = make(*ok, 1, 1, 10, 3, "&Oui", 2);
        ok->Default = True;
        ok->onClick = [this](Control&) { ++clicks; };
        ok->onKeyPress = [this](Control&, int16_t& k) { keys.push_back(k); };
        no = &f.add(Kind::CommandButton, "no", 0, nullptr);
        *no = make(*no, 12, 1, 10, 3, "&Non", 1);
        no->Cancel = True;
        no->onClick = [this](Control&) { app.End(7); };
        a = &f.add(Kind::OptionButton, "opt", 1, nullptr);
        *a = make(*a, 1, 5, 10, 1, "&Alpha", 3);
        a->Value = True;
        b = &f.add(Kind::OptionButton, "opt", 2, nullptr);
        *b = make(*b, 12, 5, 10, 1, "&Beta", 4);
        b->TabStop = False;
        timer = &f.add(Kind::Timer, "t", 0, nullptr);
        timer->Interval = 1000;
        timer->onTimer = [this](Control&) { ++timers; };
        app.load(f);
        app.show(f);
    }
    // Works on a copy and returns it, so fields not set here keep what add gave them when the
    // result is assigned back over the control.
    static Control make(Control c, int l, int t, int w, int h, const char* cap, int tab) {
        c.Left = uint8_t(l);
        c.Top = uint8_t(t);
        c.Width = uint8_t(w);
        c.Height = uint8_t(h);
        c.Caption = cap;
        c.TabIndex = uint8_t(tab);
        c.TabStop = True;
        c.BackColor = 1;
        return c;
    }
    // Runs the loop up to a virtual time counted from now. The result is -1 when that time comes
    // with the program still going, otherwise the status carried by ProgramEnd.
    int run(double seconds = 0) {
        try {
            app.runUntil(hl.now() + int64_t(seconds * 1e9));
        } catch (const ProgramEnd& e) {
            return e.status;
        }
        return -1;
    }
};

}  // namespace platform::test
