// The end of a turn: scoring the open shutters, passing the turn, the 45-point rule.
#include <string>

#include "shell/jeu.h"

namespace vantelo {

using platform::Text;
using platform::True;

namespace {
// The score that counts as reaching the limit: exactly 45 already does.
constexpr double kLimite = 45;
}  // namespace

// A player's score, read as a number.
double Jeu::score(int joueur) { return m.Val(f.etiScore(int16_t(joueur)).Caption); }

void Jeu::btcSuivant_Click() {
    int16_t somme = 0;
    for (int16_t k = 1; k <= 9; ++k)
        if (f.Volet(k).Enabled) somme = int16_t(somme + k);
    const int16_t p = int16_t(m.Val(f.etiNumJoueur.Caption));
    f.etiScore(p).Caption = m.Str(somme + m.Val(f.etiScore(p).Caption));
    if (partieEnCours == 1) {
        const Text& score = f.etiScore(p).Caption;
        app.announce("Fin du tour du joueur " + std::to_string(p) + " : " + std::to_string(somme) + " points, score " +
                     score.substr(score.find_first_not_of(' ')));
        joueurSuivant();
    } else {
        debutPartie();
    }
    if (partieEnCours != 1) return;
    app.announce(tourDeLOrdinateur() ? Text("Au tour de l'ordinateur, joueur 2")
                                     : "Au tour du joueur " + f.etiNumJoueur.Caption);
    for (int16_t k = 1; k <= 9; ++k) f.Volet(k).Enabled = True;
    f.Vantelo.Refresh();
    btcDes_Click();
    if (tourDeLOrdinateur()) jeuOrdi();
}

// The turn passes on; at a round's end the 45-point rule may name a winner or put players out.
void Jeu::joueurSuivant() {
    for (;;) {
        if (passerLeTour()) continue;
        if (f.etiNumJoueur.Caption != "1") return;
        finDeManche();
        if (gagnant != 0) {
            finPartie();
            return;
        }
        if (horsJeu(1) != -1) return;
    }
}

// True when the player who now has the turn is out of the game, as the rules check it: after
// player 2 they look at player 3's mark even in a game of two.
bool Jeu::passerLeTour() {
    auto marquer = [&](int k) {
        if (score(k) >= kLimite) limiteAtteinte(k) = -1;
    };
    const Text joueur = f.etiNumJoueur.Caption;
    if (joueur == "1") {
        marquer(1);
        f.etiNumJoueur.Caption = "2";
        return horsJeu(2) == -1;
    }
    if (joueur == "2") {
        marquer(2);
        f.etiNumJoueur.Caption = nbJoueurs >= 3 ? "3" : "1";
        return horsJeu(3) == -1;
    }
    if (joueur == "3") {
        marquer(3);
        f.etiNumJoueur.Caption = nbJoueurs == 4 ? "4" : "1";
        return nbJoueurs == 4 && horsJeu(4) == -1;
    }
    if (joueur == "4") {
        marquer(4);
        f.etiNumJoueur.Caption = "1";
    }
    return false;
}

void Jeu::finDeManche() {
    // Those still under the limit, as the rules count them: nbJoueurs plus the four marks of
    // limiteAtteinte, each -1 for a player who reached the limit and 0 otherwise.
    const int sousLimite = nbJoueurs + limiteAtteinte(1) + limiteAtteinte(2) + limiteAtteinte(3) + limiteAtteinte(4);
    if (sousLimite == 0)
        gagnerAuPlusBas();
    else if (sousLimite == 1)
        gagnerSeulSousLaLimite();
    else
        mettreHorsJeu();
}

// Everybody reached the limit: the strictly lowest score among the players still in the game
// wins. A player out of the game keeps his score frozen; were he compared, his low score would
// block every round end and the game could never end.
void Jeu::gagnerAuPlusBas() {
    for (int k = 1; k <= nbJoueurs; ++k) {
        if (horsJeu(k) == -1) continue;
        bool plusBas = true;
        for (int j = 1; j <= nbJoueurs; ++j)
            if (j != k && horsJeu(j) != -1 && !(score(k) < score(j))) plusBas = false;
        if (plusBas) gagnant = int16_t(k);
    }
}

void Jeu::gagnerSeulSousLaLimite() {
    if (limiteAtteinte(1) == 0) gagnant = 1;
    if (limiteAtteinte(2) == 0) gagnant = 2;
    if (nbJoueurs >= 3 && limiteAtteinte(3) == 0) gagnant = 3;
    if (nbJoueurs == 4 && limiteAtteinte(4) == 0) gagnant = 4;
}

// Only neighbours are compared: a tie between two of them spares everybody this round.
void Jeu::mettreHorsJeu() {
    bool pasEgalite = score(1) != score(2);
    if (nbJoueurs >= 3) pasEgalite = pasEgalite && score(2) != score(3);
    if (nbJoueurs == 4) pasEgalite = pasEgalite && score(3) != score(4);
    if (!pasEgalite) return;
    for (int k = 1; k <= 4; ++k)
        if (score(k) >= kLimite && horsJeu(k) != -1) {
            horsJeu(k) = -1;
            app.announce("Le joueur " + std::to_string(k) + " est hors jeu");
        }
}

bool Jeu::tourDeLOrdinateur() const { return contreOrdi != 0 && f.etiNumJoueur.Caption == "2"; }

}  // namespace vantelo
