// The game: its variables, its handlers and the routines they call.
#pragma once
#include "platform/application.h"
#include "shell/etat.h"
#include "shell/fenetre.h"

namespace vantelo {

class Jeu : public Etat {
public:
    Jeu(platform::Application& application, Fenetre& fenetre) : app(application), m(application.machine()), f(fenetre) {}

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
    double score(int joueur);
};

}  // namespace vantelo
