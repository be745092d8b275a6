// Closing shutters against the dice total: one shutter, or two chosen one after the other.
#include <string>

#include "shell/jeu.h"

namespace vantelo {

using platform::False;
using platform::Text;
using platform::True;
using platform::operator""_cp;

namespace {
// Keeps the choice between clicks in premierVolet: 0 when no shutter has been stored, otherwise
// the number of the first one closed. A digit key becomes a click; a click completes the choice
// and enables btcDes, stores a first shutter, or refuses the pair. btcAnnuler reopens the stored
// shutter, and toutFerme ends the game once none is open.
Text nombre(int16_t n) { return std::to_string(n); }
}  // namespace

void Jeu::Volet_Click(int16_t s) {
    if (f.btcDes.Enabled) return;  // a complete choice waits for the next roll
    // Player 2 against the computer moves only through jeuOrdi.
    const bool ordi = tourDeLOrdinateur();
    for (int16_t hz = 400; hz >= 100; hz = int16_t(hz - 50)) m.Sound(hz, 0.1);
    m.Sound(80, 0.4);
    // With dice 3 and 5, shutter 8 completes the choice at once and premierVolet stays 0; shutter
    // 2 is stored, and only 6 can then complete it.
    if (premierVolet == 0) {
        f.btcAnnuler.Enabled = True;
        f.Volet(s).Enabled = False;
        if (s == de1 + de2)
            f.btcDes.Enabled = True;
        else
            premierVolet = s;
        f.btcSuivant.Enabled = False;
        if (f.btcDes.Enabled)
            app.announce(ordi ? "L'ordinateur ferme le volet " + nombre(s) : "Volet " + nombre(s) + Text(" fermé"_cp));
        else if (!ordi)
            app.announce("Volet " + nombre(s) + Text(" fermé, en attente du second volet"_cp));
    } else {
        // The refusal below resets premierVolet before its message is built, so the number is kept
        // here.
        const int16_t p = premierVolet;
        if (s + p == de1 + de2) {
            f.Volet(s).Enabled = False;
            f.btcDes.Enabled = True;
            const Text paire = nombre(p) + " et " + nombre(s);
            app.announce(ordi ? "L'ordinateur ferme les volets " + paire : "Volets " + paire + Text(" fermés"_cp));
        } else {
            m.Sound(37, 2);
            attendre(0.22);
            m.Sound(37, 2);
            // Only p is reopened: the refused s was never disabled.
            f.btcAnnuler.Enabled = False;
            f.Volet(p).Enabled = True;
            f.btcSuivant.Enabled = True;
            premierVolet = 0;
            app.announce("Paire " + nombre(p) + " et " + nombre(s) + Text(" refusée, volet "_cp) + nombre(p) +
                         " rouvert");
        }
    }
    // btcDes was disabled on entry, so finding it enabled means this click completed the choice.
    if (f.btcDes.Enabled) {
        f.btcAnnuler.Enabled = False;
        f.btcDes.SetFocus();
        toutFerme();
    }
}

void Jeu::toutFerme() {
    for (int16_t k = 1; k <= 9; ++k)
        if (f.Volet(k).Enabled) return;
    gagnant = int16_t(m.Val(f.etiNumJoueur.Caption));
    app.announce(Text("Tous les volets sont fermés"_cp));
    finPartie();
}

void Jeu::Volet_KeyPress(int16_t& /*Index*/, int16_t& KeyAscii) {
    // Codes 49 to 57 are the digits 1 to 9: key 7 arrives as 55, and 55 - 48 gives shutter 7.
    if (KeyAscii >= 49 && KeyAscii <= 57) {
        const int16_t k = int16_t(KeyAscii - 48);
        if (f.Volet(k).Enabled) Volet_Click(k);
    }
}

void Jeu::btcAnnuler_Click() {
    if (premierVolet >= 1 && premierVolet <= 9) {
        f.Volet(premierVolet).Enabled = True;
        f.btcSuivant.Enabled = True;
        app.announce("Volet " + nombre(premierVolet) + " rouvert");
        premierVolet = 0;
    }
}

}  // namespace vantelo
