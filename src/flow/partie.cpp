// Starting a game from the chosen mode, and putting the board back once it is won.
#include <string>

#include "shell/jeu.h"

namespace vantelo {

using platform::False;
using platform::Text;
using platform::True;

// Turns the selected mode into nbJoueurs and contreOrdi, then shows as many score rows as there
// are players. Scores are not cleared here; finPartie does that when a game is won.
void Jeu::debutPartie() {
    f.etiJoueur(1).Visible = True;
    f.etiScore(1).Visible = True;
    f.etiJoueur(2).Visible = True;
    f.etiScore(2).Visible = True;
    f.etiJoueurNum.Visible = True;
    f.etiNumJoueur.Visible = True;
    // Mode 1 plays against the computer, which takes the second seat: modes 1 and 2 both give
    // nbJoueurs = 2, and only contreOrdi tells them apart.
    contreOrdi = f.cdoJ(1).Value;
    if (f.cdoJ(2).Value || f.cdoJ(1).Value) {
        nbJoueurs = 2;
        f.etiJoueur(3).Visible = False;
        f.etiScore(3).Visible = False;
        f.etiJoueur(4).Visible = False;
        f.etiScore(4).Visible = False;
    } else if (f.cdoJ(3).Value) {
        nbJoueurs = 3;
        f.etiJoueur(3).Visible = True;
        f.etiScore(3).Visible = True;
        f.etiJoueur(4).Visible = False;
        f.etiScore(4).Visible = False;
    } else if (f.cdoJ(4).Value) {
        nbJoueurs = 4;
        f.etiJoueur(3).Visible = True;
        f.etiScore(3).Visible = True;
        f.etiJoueur(4).Visible = True;
        f.etiScore(4).Visible = True;
    } else {
        app.MsgBox("Erreur !", 0, "");
        btcQuitter_Click();
    }
    // A player carried over from a larger game would play hidden and could win falsely.
    if (m.Val(f.etiNumJoueur.Caption) > nbJoueurs) f.etiNumJoueur.Caption = "1";
    for (int16_t k = 1; k <= 4; ++k) f.cdoJ(k).Visible = False;
    // From its next tick MinDteHre_Timer counts the time instead of holding it at zero.
    partieEnCours = 1;
    f.btcSuivant.Caption = "&Suivant";
    app.announce(contreOrdi != 0 ? Text("Nouvelle partie contre l'ordinateur")
                                 : "Nouvelle partie, " + std::to_string(nbJoueurs) + " joueurs");
}

// Expects gagnant to be set, and leaves etiNumJoueur alone, so the next game opens with the number
// shown there if it fits.
void Jeu::finPartie() {
    app.MsgBox(Text("Le gagnant est le joueur") + m.Str(gagnant) + " !", 0, "");
    gagnant = 0;
    // Clears all four seats whatever nbJoueurs was, so a larger game next finds no old score or
    // flag in seats 3 and 4.
    for (int16_t k = 1; k <= 4; ++k) {
        f.etiJoueur(k).Visible = False;
        f.etiScore(k).Visible = False;
        f.etiScore(k).Caption = "0";
        horsJeu(k) = 0;
        limiteAtteinte(k) = 0;
        f.cdoJ(k).Visible = True;
    }
    for (int16_t k = 1; k <= 9; ++k) f.Volet(k).Enabled = False;
    partieEnCours = 0;
    f.btcDes.Enabled = False;
    f.btcSuivant.Enabled = True;
    // One button both starts a game and passes the turn; its caption follows partieEnCours.
    f.btcSuivant.Caption = "&Commencer";
    f.btcSuivant.SetFocus();
}

}  // namespace vantelo
