// Start and end: the ten event bindings, the window's load handler, the quit button, and the
// start-up sequence that loads and shows the window before the event loop runs.
#include "shell/programme.h"

#include <exception>
#include <string_view>

#include "platform/failure.h"

namespace vantelo {

using platform::Control;

// Connects the platform's events to the methods of Jeu and runs the whole program.
// executerProgramme creates the application and a Programme, whose constructor calls lier;
// demarrer loads the window only after that, so the load event already finds Form_Load bound. From
// then on the closures stored in the form lead from a control through an entry of kLiaisons to the
// game.
void Jeu::Form_Load() {
    MinDteHre_Timer();
    // The load frame: so many frames that its pause is below zero.
    nbImages = 10000;
    imageDes();
}

void Jeu::btcQuitter_Click() { app.End(0); }

namespace {

enum class Evenement { Load, Timer, Click, KeyPress };

// The single signature lets one table hold handlers with different needs: each entry passes on
// what its method takes and ignores the rest.
struct Liaison {
    std::string_view controle;
    Evenement evenement;
    void (*gestionnaire)(Jeu&, Control& element, int16_t& keyAscii);
};

// clang-format off
const Liaison kLiaisons[] = {
    {"Vantelo",    Evenement::Load,     [](Jeu& j, Control&, int16_t&) { j.Form_Load(); }},
    {"MinDteHre",  Evenement::Timer,    [](Jeu& j, Control&, int16_t&) { j.MinDteHre_Timer(); }},
    {"btcDes",     Evenement::Click,    [](Jeu& j, Control&, int16_t&) { j.btcDes_Click(); }},
    {"Volet",      Evenement::Click,    [](Jeu& j, Control& c, int16_t&) { j.Volet_Click(c.Index); }},
    {"Volet",      Evenement::KeyPress, [](Jeu& j, Control& c, int16_t& k) { int16_t i = c.Index; j.Volet_KeyPress(i, k); }},
    {"btcAnnuler", Evenement::Click,    [](Jeu& j, Control&, int16_t&) { j.btcAnnuler_Click(); }},
    {"btcSuivant", Evenement::Click,    [](Jeu& j, Control&, int16_t&) { j.btcSuivant_Click(); }},
    {"btcApropos", Evenement::Click,    [](Jeu& j, Control&, int16_t&) { j.btcApropos_Click(); }},
    {"btcRegle",   Evenement::Click,    [](Jeu& j, Control&, int16_t&) { j.btcRegle_Click(); }},
    {"btcQuitter", Evenement::Click,    [](Jeu& j, Control&, int16_t&) { j.btcQuitter_Click(); }},
};
// clang-format on

}  // namespace

// Controls are matched by name, so one "Volet" entry binds all nine shutters. The closures hold
// references to jeu and f, which must therefore outlive the form's events.
void lier(Jeu& jeu, Fenetre& f) {
    // F1, the help key of terminal and DOS programs alike, shows the rules.
    f.Vantelo.help = &f.btcRegle;
    for (const Liaison& l : kLiaisons) {
        auto h = l.gestionnaire;
        // Loading is an event of the form itself, which is not searched for among its controls.
        if (l.evenement == Evenement::Load) {
            f.Vantelo.onLoad = [&jeu, &f, h] {
                int16_t rien = 0;
                h(jeu, f.Vantelo, rien);
            };
            continue;
        }
        for (auto& c : f.Vantelo.controls()) {
            if (c->name != l.controle) continue;
            switch (l.evenement) {
            case Evenement::Timer:
                c->onTimer = [&jeu, h](Control& e) {
                    int16_t rien = 0;
                    h(jeu, e, rien);
                };
                break;
            case Evenement::Click:
                c->onClick = [&jeu, h](Control& e) {
                    int16_t rien = 0;
                    h(jeu, e, rien);
                };
                break;
            // The key goes through by reference, so a change made by the handler reaches the
            // caller; the other events pass a dummy.
            case Evenement::KeyPress: c->onKeyPress = [&jeu, h](Control& e, int16_t& k) { h(jeu, e, k); }; break;
            default: break;
            }
        }
    }
}

// fenetre is declared before jeu in the class, so it is complete when jeu takes its reference.
Programme::Programme(platform::Application& app) : jeu(app, fenetre), app_(app) {
    lier(jeu, fenetre);
    // These closures keep this, so the Programme must stay where it was constructed while the form
    // can call them.
    fenetre.Vantelo.accessibleName = [this](const Control& c) { return nomAccessible(fenetre, jeu, c); };
    fenetre.Vantelo.accessibleCurrent = [this](const Control& c) { return joueurCourant(fenetre, c); };
    fenetre.Vantelo.optionsName = platform::Text(kNomModes);
}

void Programme::demarrer() {
    app_.load(fenetre.Vantelo);
    app_.show(fenetre.Vantelo);
}

int Programme::executer() {
    demarrer();
    return app_.run();
}

int executerProgramme(platform::Backend& backend, const std::function<void(const std::string&)>& echec) {
    try {
        platform::Application app(backend);
        Programme programme(app);
        return programme.executer();
    } catch (const platform::ProgramEnd& e) {
        // Leaving through btcQuitter_Click asks for status 0, and echec is not called.
        return e.status;  // ended before the event loop ran, from the load handler
    } catch (const std::exception& e) {
        // programme and app are already destroyed here; only the caller's backend remains.
        echec(e.what());
    } catch (...) {
        echec("unknown failure");
    }
    return 1;
}

}  // namespace vantelo
