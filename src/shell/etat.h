// The game's variables: 16-bit integers, truth values -1 and 0, all zero at start.
#pragma once
#include <cstdint>

#include "platform/failure.h"

namespace vantelo {

// An array of the four player slots, indexed 1 to 4.
struct ParJoueur {
    int16_t element[4]{};
    int16_t& operator()(int k) {
        if (k < 1 || k > 4) platform::fail("player slot out of range");
        return element[k - 1];
    }
};

struct Etat {
    int16_t premierVolet = 0;  // first shutter of a pair, waiting for its partner; 0: none
    int16_t de1 = 0, de2 = 0;
    ParJoueur horsJeu;         // -1: out of the game
    ParJoueur limiteAtteinte;  // -1: ended a turn at 45 or more in this game
    int16_t gagnant = 0;
    int16_t nbJoueurs = 0;
    int16_t nbImages = 0;
    int16_t partieEnCours = 0;  // 1 while a game runs; always compared with 1
    int16_t contreOrdi = 0;
    double attente = 0;
    int16_t image = 0;
    int16_t secondes = 0;
    int16_t minutes = 0;
};

}  // namespace vantelo
