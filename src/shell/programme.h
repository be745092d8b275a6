// Start-up: the window built hidden, its handlers bound, loaded, shown, then the event loop.
#pragma once
#include "platform/application.h"
#include "shell/fenetre.h"
#include "shell/jeu.h"

namespace vantelo {

class Programme {
public:
    explicit Programme(platform::Application& app);
    // Loads and shows the window: Form_Load has run and the focus is on the start button.
    void demarrer();
    // demarrer, then events until the program ends; returns the exit status.
    int executer();

    Fenetre fenetre;
    Jeu jeu;

private:
    platform::Application& app_;
};

// The ten event bindings of the game.
void lier(Jeu& jeu, Fenetre& f);

}  // namespace vantelo
