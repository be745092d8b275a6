#include "shell/jeu.h"

namespace vantelo {

void Jeu::Form_Load() {
    MinDteHre_Timer();
    // The load frame: so many frames that its pause is below zero.
    nbImages = 10000;
    imageDes();
}

void Jeu::btcQuitter_Click() { app.End(0); }

void Jeu::attendre(double duree) {
    float t0 = m.Timer();
    for (;;) {
        double ecoule = double(m.Timer() - t0);
        if (ecoule < 0) ecoule += 86400;  // the time of day went back to 0 at midnight
        if (ecoule > duree) return;
    }
}

double Jeu::score(int joueur) { return m.Val(f.etiScore(int16_t(joueur)).Caption); }

}  // namespace vantelo
