// The game's pauses: busy waits on the time of day, which also end when they span midnight.
#include "shell/jeu.h"

namespace vantelo {

void Jeu::attendre(double duree) {
    float t0 = m.Timer();
    for (;;) {
        double ecoule = double(m.Timer() - t0);
        if (ecoule < 0) ecoule += 86400;  // the time of day went back to 0 at midnight
        if (ecoule > duree) return;
    }
}

}  // namespace vantelo
