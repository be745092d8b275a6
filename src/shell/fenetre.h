// The window Vantelo and its controls, by the names the handlers use.
#pragma once
#include "platform/form.h"

namespace vantelo {

using platform::Control;
using platform::ControlArray;
using platform::Form;

struct Fenetre {
    Fenetre();  // builds the window from its table, hidden until shown

    Form Vantelo;
    Control &btcRegle, &btcApropos, &DE1, &DE2, &Choix, &btcAnnuler;
    Control &btcQuitter, &btcSuivant, &btcDes, &etiJoueurNum, &etiNumJoueur;
    Control &cdtTemps, &etiTempsM, &etiTemps2, &etiTempsS, &etiDteHre, &MinDteHre;
    ControlArray<> d1nbr, d2nbr, Volet, cdoJ, etiJoueur, etiScore;
};

}  // namespace vantelo
