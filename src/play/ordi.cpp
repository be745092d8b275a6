// The computer's turns as player 2: a pause, then one move, until nothing fits.
#include "shell/jeu.h"

namespace vantelo {

void Jeu::jeuOrdi() {
    for (;;) {
        const int16_t t = int16_t(de1 + de2);
        attendre(1);
        if (t <= 9 && f.Volet(t).Enabled) {
            Volet_Click(t);
            if (partieEnCours != 1) return;
            f.Vantelo.Refresh();
            btcDes_Click();
            continue;
        }
        int16_t paire[3] = {0, 0, 0};  // elements 1 and 2: clicked first, then second
        for (int16_t i = 9; i >= 1; --i) {
            const int16_t j = int16_t(t - i);
            // The falling loop keeps the last pair it meets: the one with the lowest smaller shutter.
            if (j >= 1 && j <= 9 && j != i && f.Volet(j).Enabled && f.Volet(i).Enabled) {
                paire[1] = j;
                paire[2] = i;
            }
        }
        if (paire[1] != 0) {
            Volet_Click(paire[1]);
            Volet_Click(paire[2]);
            if (partieEnCours != 1) return;
            f.Vantelo.Refresh();
            btcDes_Click();
            continue;
        }
        app.announce("L'ordinateur ne peut plus jouer");
        btcSuivant_Click();
        return;
    }
}

}  // namespace vantelo
