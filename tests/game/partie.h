// A game on the headless platform, driven as a user would: keys, clicks and the clock.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "message_box_reader.h"
#include "platform/forms/application.h"
#include "platform/headless/headless.h"
#include "platform/services/clock.h"
#include "shell/programme.h"

namespace vantelo::test {

// A clock tick in seconds: 1,573,040 a day.
constexpr double kTick = 86400.0 / 1573040.0;

// The first tick start at which the single-precision time of day is more than `bound` seconds
// past its value at `startNs`: where a pause of the game begun then ends.
inline int64_t finAttente(int64_t startNs, double bound) {
    namespace clk = platform::clock;
    const int64_t t0 = clk::absoluteTick(startNs);
    const float s0 = clk::secondsOfTick(clk::tickOfDay(t0));
    int64_t t = t0;
    while (double(clk::secondsOfTick(clk::tickOfDay(t)) - s0) <= bound) ++t;
    return clk::tickStartNs(t);
}

// The headless backend, letting a test look at the game as each tone starts, and move the
// clock on by `pasParLecture` after each read of it, as real time moves between two reads.
struct HeadlessEcoute : platform::HeadlessBackend {
    using HeadlessBackend::HeadlessBackend;
    std::function<void(const Tone&)> aChaqueSon;
    int64_t pasParLecture = 0;
    void tone(double frequencyHz, int64_t durationNs) override {
        HeadlessBackend::tone(frequencyHz, durationNs);
        if (aChaqueSon) aChaqueSon(tones.back());
    }
    int64_t nowNs() override {
        const int64_t t = HeadlessBackend::nowNs();
        advance(pasParLecture);
        return t;
    }
};

struct Partie {
    HeadlessEcoute hl;
    platform::Application app{hl};
    Programme prog{app};
    Fenetre& f = prog.fenetre;
    Jeu& jeu = prog.jeu;
    int statut = -1;  // exit status once the program ended

    explicit Partie(bool demarrer = true) {
        if (demarrer) prog.demarrer();
    }
    // Started with the clock at this local date and time.
    Partie(int annee, int mois, int jour, int heure, int minute, int seconde)
        : hl(annee, mois, jour, heure, minute, seconde) {
        prog.demarrer();
    }

    // Handles everything queued, and the timer up to now.
    void traiter() { laisserPasser(0); }
    // Lets `secondes` of virtual time pass with the event loop running.
    void laisserPasser(double secondes) {
        try {
            app.runUntil(hl.now() + int64_t(secondes * 1e9));
        } catch (const platform::ProgramEnd& e) {
            statut = e.status;
        }
    }
    bool finie() const { return statut >= 0; }

    // The screen as UTF-8 text, one line per row.
    std::string ligne(int y) const { return platform::glyphsToUtf8(hl.screen().rowText(y)); }
    std::string texte() const {
        std::string s;
        for (int y = 0; y < platform::kScreenHeight; ++y) s += ligne(y) + "\n";
        return s;
    }
    const platform::Cell& cellule(int x, int y) const { return hl.screen().at(x, y); }

    // Screen cell of the middle of a control, for clicks.
    static void centre(const platform::Control& c, int& x, int& y) {
        auto r = c.screenRect();
        x = r.x + r.w / 2;
        y = r.y + r.h / 2;
    }
    void cliquer(const platform::Control& c) {
        int x, y;
        centre(c, x, y);
        hl.click(x, y);
    }

    // Answers every message box with Enter, keeping its text lines (one string per box);
    // `pendantBoite` runs while the box is open.
    std::vector<std::string> boites;
    std::function<void()> pendantBoite;
    void noterBoites() {
        hl.onStarved = [this](platform::HeadlessBackend& h) {
            boites.push_back(texteBoite());
            if (pendantBoite) pendantBoite();
            h.key(platform::Key::Enter);
        };
    }
    // The text of the open message box, lines joined by "\n".
    std::string texteBoite() const {
        std::string s;
        if (auto b = platform::test::readMessageBox(hl.screen()))
            for (std::size_t i = 0; i < b->lines.size(); ++i) s += (i ? "\n" : "") + b->lines[i];
        return s;
    }

    // Fixes the dice of the next roll: 10 frames, the last one showing d1 and d2.
    void prochainLancer(int d1, int d2) {
        prevoirHasard(0.0);
        for (int i = 1; i < 10; ++i) prevoirHasard(0.0), prevoirHasard(0.0);
        prevoirHasard((d1 - 1) / 6.0 + 0.01);
        prevoirHasard((d2 - 1) / 6.0 + 0.01);
    }

private:
    void prevoirHasard(double r) { app.machine().scriptRandom(r); }
};

}  // namespace vantelo::test
