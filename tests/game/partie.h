// A game on the headless platform, driven as a user would: keys, clicks and the clock.
#pragma once
#include <string>

#include "platform/application.h"
#include "platform/headless/headless.h"
#include "platform/services/clock.h"
#include "shell/programme.h"

namespace vantelo::test {

struct Partie {
    platform::Headless hl;
    platform::Application app{hl};
    Programme prog{app};
    Fenetre& f = prog.fenetre;
    Jeu& jeu = prog.jeu;
    int status = -1;  // exit status once the program ended

    explicit Partie(bool demarrer = true) {
        if (demarrer) prog.demarrer();
    }
    // Started with the clock at this local date and time.
    Partie(int year, int month, int day, int hour, int minute, int second)
        : hl(year, month, day, hour, minute, second) {
        prog.demarrer();
    }

    // Handles everything queued, and the timer up to now.
    void run() { runFor(0); }
    // Lets `seconds` of virtual time pass with the event loop running.
    void runFor(double seconds) {
        try {
            app.runUntil(hl.now() + int64_t(seconds * 1e9));
        } catch (const platform::ProgramEnd& e) {
            status = e.status;
        }
    }
    bool ended() const { return status >= 0; }

    // The screen as UTF-8 text, one line per row.
    std::string row(int y) const { return platform::glyphsToUtf8(hl.screen().rowText(y)); }
    std::string text() const {
        std::string s;
        for (int y = 0; y < platform::kScreenHeight; ++y) s += row(y) + "\n";
        return s;
    }
    const platform::Cell& cell(int x, int y) const { return hl.screen().at(x, y); }

    // Screen cell of the middle of a control, for clicks.
    static void centre(const platform::Control& c, int& x, int& y) {
        auto r = c.screenRect();
        x = r.x + r.w / 2;
        y = r.y + r.h / 2;
    }
    void click(const platform::Control& c) {
        int x, y;
        centre(c, x, y);
        hl.click(x, y);
    }

    // Fixes the dice of the next roll: 10 frames, the last one showing d1 and d2.
    void prochainLancer(int d1, int d2) {
        jeu_scripted(0.0);
        for (int i = 1; i < 10; ++i) jeu_scripted(0.0), jeu_scripted(0.0);
        jeu_scripted((d1 - 1) / 6.0 + 0.01);
        jeu_scripted((d2 - 1) / 6.0 + 0.01);
    }

private:
    void jeu_scripted(double r) { app.machine().scriptRandom(r); }
};

}  // namespace vantelo::test
