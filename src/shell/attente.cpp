// The game's pauses: busy waits on the time of day, which also end when they span midnight.
#include "shell/jeu.h"

namespace vantelo {

void Jeu::attendre(double duree) {
    const float t0 = m.Timer();
    const auto fini = [t0, duree](float t) {
        double ecoule = double(t - t0);
        if (ecoule < 0) ecoule += 86400;  // the time of day went back to 0 at midnight
        return ecoule > duree;
    };
    // The clock sleeps straight to the tick that ends the wait.
    while (!fini(m.Timer(fini))) {
    }
}

}  // namespace vantelo
