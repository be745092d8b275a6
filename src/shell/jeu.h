// The game: its variables, its handlers and the routines they call.
//
// All are members of this one class, defined across shell/, play/ and flow/, so no file's
// includes show who calls whom. Besides the platform's calls of the handlers:
//   Form_Load (shell/programme)        -> MinDteHre_Timer (flow/horloge), imageDes (play/des)
//   btcDes_Click (play/des)            -> imageDes
//   Volet_KeyPress (play/volets)       -> Volet_Click
//   Volet_Click (play/volets)          -> toutFerme -> finPartie (flow/partie), when all nine are closed
//   btcSuivant_Click (flow/tour)       -> debutPartie (flow/partie) or joueurSuivant (flow/tour),
//                                         then btcDes_Click, then jeuOrdi (play/ordi) on the computer's turn
//   joueurSuivant (flow/tour)          -> finPartie, when a round end names a winner
//   jeuOrdi (play/ordi)                -> Volet_Click, btcDes_Click, and btcSuivant_Click to end its turn
//   debutPartie (flow/partie)          -> btcQuitter_Click (shell/programme), when no mode is chosen
// The pauses of imageDes, Volet_Click and jeuOrdi are attendre (shell/attente). A call that ends
// the game returns with partieEnCours at 0: every caller checks it before touching the board.
#pragma once
#include "platform/forms/application.h"
#include "shell/etat.h"
#include "shell/fenetre.h"

namespace vantelo {

class Jeu : public Etat {
public:
    Jeu(platform::Application& application, Fenetre& fenetre)
        : app(application), m(application.machine()), f(fenetre) {}

    // Handlers, bound to their events in the program shell; also called from game code.
    void Form_Load();
    void MinDteHre_Timer();
    void btcDes_Click();
    void Volet_Click(int16_t s);
    void Volet_KeyPress(int16_t& Index, int16_t& KeyAscii);
    void btcAnnuler_Click();
    void btcSuivant_Click();
    void btcApropos_Click();
    void btcRegle_Click();
    [[noreturn]] void btcQuitter_Click();

    // Routines.
    void imageDes();
    void toutFerme();
    void debutPartie();
    void finPartie();
    void joueurSuivant();
    void jeuOrdi();

private:
    platform::Application& app;
    platform::Machine& m;
    Fenetre& f;

    // Busy wait on the time of day until more than `duree` seconds have passed, across midnight too.
    void attendre(double duree);
    double score(int joueur);        // player 1 to 4's score caption as a number
    bool tourDeLOrdinateur() const;  // player 2's turn, played by the computer

    // The steps of joueurSuivant.
    bool passerLeTour();
    void finDeManche();
    void gagnerAuPlusBas();
    void gagnerSeulSousLaLimite();
    void mettreHorsJeu();
};

}  // namespace vantelo
