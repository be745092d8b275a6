// Starting a game from the chosen mode, putting the board back once it is won, whole games.
#include <gtest/gtest.h>

#include "regles.h"

namespace vantelo::test {
namespace {

using platform::Key;

struct ModeDeJeu {
    Mode mode;
    int joueurs;
    int16_t contreOrdi;
};

TEST(DebutPartie, TheModeGivesThePlayersAndTheirLabels) {
    const ModeDeJeu cas[] = {{VsOrdi, 2, -1}, {Deux, 2, 0}, {Trois, 3, 0}, {Quatre, 4, 0}};
    for (const ModeDeJeu& c : cas) {
        Partie p;
        commencer(p, c.mode, 2, 3);
        EXPECT_EQ(p.jeu.nbJoueurs, c.joueurs) << c.mode;
        EXPECT_EQ(p.jeu.contreOrdi, c.contreOrdi) << c.mode;
        EXPECT_EQ(p.jeu.partieEnCours, 1) << c.mode;
        for (int16_t k = 1; k <= 4; ++k) {
            const bool vu = k <= c.joueurs;
            EXPECT_EQ(p.f.etiJoueur(k).Visible != 0, vu) << c.mode << " " << k;
            EXPECT_EQ(p.f.etiScore(k).Visible != 0, vu) << c.mode << " " << k;
            EXPECT_EQ(p.texte().find("Joueur " + std::to_string(k) + ":") != std::string::npos, vu) << c.mode;
            EXPECT_FALSE(p.f.cdoJ(k).Visible) << c.mode << " " << k;
        }
        EXPECT_TRUE(p.f.cdoJ(c.mode).Value) << c.mode;
        EXPECT_TRUE(p.f.etiJoueurNum.Visible && p.f.etiNumJoueur.Visible) << c.mode;
        EXPECT_EQ(p.f.btcSuivant.Caption, "&Suivant") << c.mode;
        // "&Commencer" ended the turn of nobody: the current player gets " 0".
        EXPECT_EQ(p.f.etiScore(1).Caption, " 0") << c.mode;
        EXPECT_EQ(p.f.etiNumJoueur.Caption, "1") << c.mode;
        // Player 1 plays first, even against the computer, on a fresh board and roll.
        EXPECT_EQ(ouverts(p), "123456789") << c.mode;
        EXPECT_EQ(p.jeu.de1 * 10 + p.jeu.de2, 23) << c.mode;
        EXPECT_EQ(p.f.Vantelo.focused(), &p.f.Volet(1)) << c.mode;
    }
}

TEST(DebutPartie, WithNoModeSelectedTheProgramSaysSoAndEnds) {
    Partie p;
    p.noterBoites();
    for (int16_t k = 1; k <= 4; ++k) p.f.cdoJ(k).Value = platform::False;
    p.cliquer(p.f.btcSuivant);
    p.traiter();
    EXPECT_EQ(p.boites, (std::vector<std::string>{"Erreur !"}));
    EXPECT_EQ(p.statut, 0);
}

TEST(FinPartie, AnnouncesTheWinnerAndPutsTheBoardBack) {
    Partie p;
    p.noterBoites();
    commencer(p, Quatre, 2, 3);
    for (int16_t k = 1; k <= 4; ++k) p.f.etiScore(k).Caption = platform::Machine::Str(40 + k);
    marquer(p.jeu.horsJeu, "12");
    marquer(p.jeu.limiteAtteinte, "124");
    p.f.etiNumJoueur.Caption = "3";
    p.jeu.gagnant = 3;
    p.jeu.finPartie();
    EXPECT_EQ(p.boites, (std::vector<std::string>{"Le gagnant est le joueur 3 !"}));
    EXPECT_EQ(p.jeu.gagnant, 0);
    for (int16_t k = 1; k <= 4; ++k) {
        EXPECT_FALSE(p.f.etiJoueur(k).Visible) << k;
        EXPECT_FALSE(p.f.etiScore(k).Visible) << k;
        EXPECT_EQ(p.f.etiScore(k).Caption, "0") << k;
        EXPECT_TRUE(p.f.cdoJ(k).Visible) << k;
    }
    EXPECT_EQ(joueurs(p.jeu.horsJeu), "");
    EXPECT_EQ(joueurs(p.jeu.limiteAtteinte), "");
    EXPECT_EQ(ouverts(p), "");
    EXPECT_EQ(p.jeu.partieEnCours, 0);
    EXPECT_FALSE(p.f.btcDes.Enabled);
    EXPECT_TRUE(p.f.btcSuivant.Enabled);
    EXPECT_EQ(p.f.btcSuivant.Caption, "&Commencer");
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcSuivant);
    // Kept: who played last, and the mode.
    EXPECT_TRUE(p.f.etiJoueurNum.Visible && p.f.etiNumJoueur.Visible);
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "3");
    EXPECT_TRUE(p.f.cdoJ(Quatre).Value);
    p.f.Vantelo.Refresh();
    EXPECT_NE(p.texte().find("4 joueurs"), std::string::npos);
    EXPECT_EQ(p.texte().find("Joueur 1:"), std::string::npos);
}

// A game won by closing all nine, then a new game in another mode.
struct Reprise {
    Mode avant;
    const char* gagnant;  // who closed all nine
    Mode apres;
    const char* premier;  // who plays first in the new game
};

TEST(FinPartie, TheWinnerByAllNinePlaysFirstInTheNextGameIfThereIsRoomForThem) {
    const Reprise cas[] = {
        {Quatre, "4", Quatre, "4"}, {Quatre, "3", Trois, "3"}, {Trois, "2", Deux, "2"},
        {Quatre, "4", Deux, "1"},   {Quatre, "4", Trois, "1"}, {Trois, "3", VsOrdi, "1"},
    };
    for (const Reprise& c : cas) {
        Partie p;
        p.noterBoites();
        commencer(p, c.avant, 3, 4);
        p.f.etiNumJoueur.Caption = c.gagnant;
        ouvrir(p, "7");
        p.f.Volet(7).SetFocus();
        saisir(p, "7");
        p.traiter();
        ASSERT_EQ(p.boites.size(), 1u);
        EXPECT_EQ(p.boites[0], std::string("Le gagnant est le joueur ") + c.gagnant + " !");

        commencer(p, c.apres, 2, 3);
        const int g = c.gagnant[0] - '0';
        EXPECT_EQ(p.f.etiNumJoueur.Caption, c.premier) << c.gagnant << " to " << c.apres;
        EXPECT_EQ(p.f.etiScore(int16_t(g)).Caption, " 0");  // written before the reset
        for (int16_t k = 1; k <= p.jeu.nbJoueurs; ++k)
            EXPECT_EQ(platform::Machine::Val(p.f.etiScore(k).Caption), 0) << k;
        EXPECT_EQ(p.jeu.gagnant, 0);
        EXPECT_EQ(p.jeu.partieEnCours, 1);
        EXPECT_EQ(ouverts(p), "123456789");
        EXPECT_EQ(p.boites.size(), 1u);
    }
}

TEST(FinPartie, TheComputerCarriedOverAsPlayerTwoPlaysFirst) {
    Partie p;
    p.noterBoites();
    commencer(p, Trois, 3, 4);
    p.f.etiNumJoueur.Caption = "2";
    ouvrir(p, "7");
    p.jeu.Volet_Click(7);
    ASSERT_EQ(p.boites.size(), 1u);
    p.cliquer(p.f.cdoJ(VsOrdi));
    lancers(p, {{1, 1}, {1, 1}, {2, 3}});  // the computer closes 2, then 2 again fits nothing
    p.cliquer(p.f.btcSuivant);
    p.traiter();
    EXPECT_EQ(p.f.etiScore(2).Caption, " 43");
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "1");
    EXPECT_EQ(p.jeu.de1 + p.jeu.de2, 5);
    EXPECT_EQ(p.jeu.partieEnCours, 1);
}

TEST(Parties, WonByAllNineThenAtARoundsEndThenANewModeAgain) {
    Partie p;
    p.noterBoites();

    // Two players, chosen with a click; player 1 closes all nine in eight rolls, by keys,
    // a click and access keys.
    p.cliquer(p.f.cdoJ(Deux));
    p.cliquer(p.f.btcSuivant);
    lancers(p, {{4, 5}, {4, 4}, {3, 4}, {3, 3}, {2, 3}, {2, 2}, {1, 2}, {1, 2}});
    saisir(p, "9D c8D a7D 6D 5D 4D 3D 21");
    p.traiter();
    ASSERT_EQ(p.boites, (std::vector<std::string>{"Le gagnant est le joueur 1 !"}));
    EXPECT_EQ(p.jeu.partieEnCours, 0);
    EXPECT_EQ(p.f.etiScore(2).Caption, "0");

    // Three players, chosen with the arrows; the last winner doesn't end the game.
    p.hl.key(Key::BackTab);  // onto the option buttons
    p.hl.key(Key::Right);
    p.hl.key(Key::Right);
    p.traiter();
    ASSERT_TRUE(p.f.cdoJ(Trois).Value);
    p.prochainLancer(6, 6);
    p.hl.key(Key::Enter);  // the default button, "&Commencer"
    p.traiter();
    EXPECT_EQ(p.jeu.nbJoueurs, 3);
    EXPECT_EQ(p.jeu.gagnant, 0);
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "1");
    for (int16_t k = 1; k <= 3; ++k) EXPECT_EQ(platform::Machine::Val(p.f.etiScore(k).Caption), 0);
    // Round 1: 45, 43 and 13 put player 1 out.
    lancers(p, {{1, 1}, {1, 1}, {4, 5}, {4, 4}, {3, 4}, {3, 3}, {1, 1}, {1, 1}, {6, 6}});
    saisir(p, "S");
    saisir(p, "2D S");
    saisir(p, "9D 8D 7D 6D 2D S");
    p.traiter();
    EXPECT_TRUE(p.boites.size() == 1u);
    EXPECT_EQ(p.jeu.partieEnCours, 1);
    EXPECT_EQ(p.f.etiScore(1).Caption, " 45");
    EXPECT_EQ(p.f.etiScore(2).Caption, " 43");
    EXPECT_EQ(p.f.etiScore(3).Caption, " 13");
    EXPECT_EQ(joueurs(p.jeu.horsJeu), "1");
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "2");
    // Round 2: player 2 reaches 88, player 3 stays under with 26 and wins.
    lancers(p, {{4, 5}, {4, 4}, {3, 4}, {3, 3}, {1, 1}, {1, 1}});
    saisir(p, "S");
    saisir(p, "9D 8D 7D 6D 2D S");
    p.traiter();
    ASSERT_EQ(p.boites.size(), 2u);
    EXPECT_EQ(p.boites[1], "Le gagnant est le joueur 3 !");
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "1");
    EXPECT_TRUE(p.f.cdoJ(Trois).Value);

    // Four players, chosen with a click: a fresh game from player 1.
    commencer(p, Quatre, 2, 3);
    EXPECT_EQ(p.jeu.nbJoueurs, 4);
    EXPECT_EQ(p.jeu.gagnant, 0);
    EXPECT_EQ(joueurs(p.jeu.horsJeu), "");
    EXPECT_EQ(joueurs(p.jeu.limiteAtteinte), "");
    for (int16_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(platform::Machine::Val(p.f.etiScore(k).Caption), 0) << k;
        EXPECT_TRUE(p.f.etiScore(k).Visible) << k;
    }
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "1");
    EXPECT_EQ(p.boites.size(), 2u);
}

}  // namespace
}  // namespace vantelo::test
