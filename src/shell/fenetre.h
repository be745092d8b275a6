// The window Vantelo and its controls, by the names the handlers use.
#pragma once
#include <optional>
#include <string_view>

#include "platform/forms/form.h"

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

struct Etat;

// What a screen reader says for a control whose caption says too little: a die by its face, a
// shutter by its number and state, a score by its player, the current player, the clock and the
// elapsed time. nullopt: its caption says it; an empty text: nothing to say (a pip, a label that
// another one's name already tells).
std::optional<platform::Text> nomAccessible(const Fenetre& f, const Etat& etat, const Control& c);
// The score of the player whose turn it is, for a screen reader the current one of the scores.
bool joueurCourant(const Fenetre& f, const Control& c);
// What a screen reader calls the option buttons, the game's mode.
inline constexpr std::string_view kNomModes = "Mode de jeu";

}  // namespace vantelo
