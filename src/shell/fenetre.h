// The window Vantelo and its controls, by the names the handlers use.
#pragma once
#include "platform/form.h"

namespace vantelo {

using platform::Control;
using platform::ControlArray;
using platform::Form;

// The window built from its table with all its controls, hidden until start-up shows it.
struct FenetreConstruite {
    FenetreConstruite();
    Form Vantelo;
};

// The same window, its controls bound to the names the handlers use once they all exist.
struct Fenetre : FenetreConstruite {
    Fenetre();
    Control &btcRegle, &btcApropos, &DE1, &DE2, &Choix, &btcAnnuler;
    Control &btcQuitter, &btcSuivant, &btcDes, &etiJoueurNum, &etiNumJoueur;
    Control &cdtTemps, &etiTempsM, &etiTemps2, &etiTempsS, &etiDteHre, &MinDteHre;
    ControlArray<> d1nbr, d2nbr, Volet, cdoJ, etiJoueur, etiScore;
};

}  // namespace vantelo
