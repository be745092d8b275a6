// Start-up: the window built hidden, its handlers bound, loaded, shown, then the event loop.
#pragma once
#include <functional>
#include <string>

#include "platform/forms/application.h"
#include "platform/backend.h"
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

// The whole program on `backend`, as both front ends start it: returns the exit status. A
// failure anywhere ends it with status 1 after `echec` had its message.
int executerProgramme(platform::Backend& backend, const std::function<void(const std::string&)>& echec);

// The ten event bindings of the game.
void lier(Jeu& jeu, Fenetre& f);

}  // namespace vantelo
