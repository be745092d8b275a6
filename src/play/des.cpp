// Rolling the dice: 10 to 19 frames of random faces, each slower than the one before.
#include <cmath>
#include <string>

#include "shell/jeu.h"

namespace vantelo {

namespace {
// The pips shown for each face.
const int16_t kFaces[7][7] = {
    {}, {4}, {1, 7}, {1, 4, 7}, {1, 2, 6, 7}, {1, 2, 4, 6, 7}, {1, 2, 3, 5, 6, 7},
};

// Hides all seven pips first, so that none stays from the previous face; the zeros that pad a
// short row of kFaces are skipped. Face 2 shows pips 1 and 7.
void montrer(const ControlArray<>& pips, int16_t face) {
    for (int16_t k = 1; k <= 7; ++k) pips(k).Visible = platform::False;
    for (int16_t pip : kFaces[face])
        if (pip) pips(pip).Visible = platform::True;
}
}  // namespace

void Jeu::btcDes_Click() {
    f.btcDes.Enabled = platform::False;
    nbImages = int16_t(std::floor(m.Rnd() * 10) + 10);
    const int16_t frames = nbImages;
    for (int16_t i = 1; i <= frames; ++i) imageDes();
    f.btcSuivant.Enabled = platform::True;
    // After a complete pair premierVolet still holds its first shutter, so each roll clears it;
    // otherwise the next click would count as a second one.
    premierVolet = 0;
    for (int16_t k = 1; k <= 9; ++k) {
        if (f.Volet(k).Enabled) {
            f.Volet(k).SetFocus();
            break;
        }
    }
    app.announce("Joueur " + f.etiNumJoueur.Caption + " : " + std::to_string(de1) + " et " + std::to_string(de2) +
                 ", total " + std::to_string(de1 + de2));
}

void Jeu::imageDes() {
    image = int16_t(image + 1);
    m.Randomize();
    de1 = int16_t(std::floor(m.Rnd() * 6) + 1);
    de2 = int16_t(std::floor(m.Rnd() * 6) + 1);
    montrer(f.d1nbr, de1);
    m.Sound(55, 0.1);
    f.Vantelo.Refresh();
    montrer(f.d2nbr, de2);
    m.Sound(50, 0.1);
    f.Vantelo.Refresh();
    // With nbImages at 10, the pause grows from 0.04 at image 1 to 0.4 at image 10.
    attente = 0.4 / nbImages * image;
    attendre(attente - 0.001);
    if (image == nbImages) image = 0;
}

}  // namespace vantelo
