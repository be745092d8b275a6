// The end of a turn: scoring the open shutters, passing the turn, the 45-point rule at a round's end.
#include <gtest/gtest.h>

#include <array>

#include "regles.h"

namespace vantelo::test {
namespace {

using platform::Key;

// One finished turn. ouverts names the shutters still open by their digits, and an empty string
// means all of them are closed. avant and apres are exact score captions, so the blank in front of
// a computed number is part of the comparison.
struct Score {
    const char* ouverts;
    const char* avant;
    const char* apres;
};

TEST(FinDeTour, AddsTheOpenShuttersToTheScoreOfThePlayerWhoseTurnEnds) {
    const Score cas[] = {
        {"123456789", "0", " 45"},  // nothing closed
        {"9", "8", " 17"},         {"13", " 40", " 44"}, {"", " 12", " 12"}, {"", "0", " 0"},
    };
    // Player 2 of three ends the turn, so no round ends here and the 45-point rule cannot put
    // anyone out. With shutters 1 and 3 open on " 40", the turn adds 4 and gives " 44", one short
    // of the limit.
    for (const Score& c : cas) {
        Partie p;
        commencer(p, Trois, 1, 1);
        p.f.etiNumJoueur.Caption = "2";
        p.f.etiScore(2).Caption = c.avant;
        ouvrir(p, c.ouverts);
        // This roll belongs to player 3: ending the turn starts the next one and rolls at once.
        p.prochainLancer(2, 5);
        p.jeu.btcSuivant_Click();
        EXPECT_EQ(p.f.etiScore(2).Caption, c.apres) << c.ouverts;
        // The mark is -1 when set and 0 when not. " 45" sets it and " 44" leaves it, so the limit
        // itself already counts.
        EXPECT_EQ(p.jeu.limiteAtteinte(2), platform::Machine::Val(c.apres) >= 45 ? -1 : 0) << c.ouverts;
        EXPECT_EQ(p.f.etiScore(1).Caption, " 0");
        EXPECT_EQ(p.f.etiScore(3).Caption, "0");
        // The next player's turn, freshly rolled.
        EXPECT_EQ(p.f.etiNumJoueur.Caption, "3");
        EXPECT_EQ(ouverts(p), "123456789");
        // 2 + 5 from the prepared roll, which shows that the dice were really thrown for the new
        // turn.
        EXPECT_EQ(p.jeu.de1 + p.jeu.de2, 7);
        // The roll is already made, so the dice button is off, while the player may still end the
        // turn straight away.
        EXPECT_FALSE(p.f.btcDes.Enabled);
        EXPECT_TRUE(p.f.btcSuivant.Enabled);
    }
}

TEST(FinDeTour, TheReopenedShuttersAndTheNewScoreShowBeforeTheDiceMove) {
    Partie p;
    commencer(p, Deux, 1, 1);
    ouvrir(p, "5");
    p.f.Vantelo.Refresh();
    ASSERT_EQ(ouvertsALEcran(p), "5");
    // The dash marks "not yet read". An empty string would not do, as it is also what a board with
    // no open shutter gives.
    std::string volets = "-", score = "-";
    // Called at each tone while the turn is ending. Only the first one at 55 Hz is used, so what
    // is kept is the screen at that moment and not the final one, which would look right even if
    // it had been drawn too late.
    p.hl.aChaqueSon = [&](const platform::HeadlessBackend::Tone& t) {
        if (t.frequencyHz != 55 || volets != "-") return;
        volets = ouvertsALEcran(p);
        score = texteALEcran(p, p.f.etiScore(1));
    };
    p.prochainLancer(2, 3);
    p.hl.alt('s');
    // The queued Alt+S is only handled here, so the roll and the tone callback have to be in place
    // before this call.
    p.traiter();
    EXPECT_EQ(volets, "123456789");
    // Read from the screen cells, the score comes without the leading blank that its caption has.
    EXPECT_EQ(score, "5");
}

// One pass of joueurSuivant from a set board. Players are written as digits: "13" is 1 and 3.
struct Passe {
    const char* nom;
    Mode mode;
    const char* joueur;  // whose turn ends
    // Player k is at index k - 1. A row for fewer than four players leaves the rest at zero, and
    // the test writes those captions as a plain "0".
    std::array<int, 4> scores;
    const char* hors;     // out of the game before
    const char* marques;  // reached 45 before
    int gagnant;          // 0: nobody
    // Empty in each row that has a winner: a won game clears both sets of marks, even those that
    // were set before the call.
    const char* horsApres;
    const char* marquesApres;
    // The caption of the player number after the call. It is "1" after a win, and otherwise the
    // next player who is not out.
    const char* suivant;
};

// clang-format off
const Passe kPasses[] = {
    // Passing the turn inside a round.
    {"2p: 1 to 2",               Deux,   "1", {10, 20},         "",   "",    0, "",   "",     "2"},
    {"3p: 2 to 3",               Trois,  "2", {10, 20, 30},     "",   "",    0, "",   "",     "3"},
    {"4p: 3 to 4",               Quatre, "3", {10, 20, 30, 40}, "",   "",    0, "",   "",     "4"},
    {"45 counts",                Quatre, "1", {45, 0, 0, 0},    "",   "",    0, "",   "1",    "2"},
    {"44 doesn't",               Quatre, "1", {44, 0, 0, 0},    "",   "",    0, "",   "",     "2"},
    {"3p: 2 out is passed over", Trois,  "1", {10, 47, 30},     "2",  "2",   0, "2",  "2",    "3"},
    {"4p: 4 out, 3 ends round",  Quatre, "3", {10, 20, 30, 46}, "4",  "4",   0, "4",  "4",    "1"},
    {"3p: 3 out, 2 ends round",  Trois,  "2", {10, 20, 46},     "3",  "3",   0, "3",  "3",    "1"},
    // Round end, everybody still under the limit but one: the only one under it wins.
    {"2p: 30 and 46",            Deux,   "2", {30, 46},         "",   "",    1, "",   "",     "1"},
    {"2p: 45 and 10",            Deux,   "2", {45, 10},         "",   "1",   2, "",   "",     "1"},
    {"3p: 47 50 20",             Trois,  "3", {47, 50, 20},     "",   "12",  3, "",   "",     "1"},
    {"4p: 50 10 60 70",          Quatre, "4", {50, 10, 60, 70}, "",   "13",  2, "",   "",     "1"},
    {"4p: 50 60 70 10",          Quatre, "4", {50, 60, 70, 10}, "",   "123", 4, "",   "",     "1"},
    // Everybody at the limit: the strictly lowest score wins, as a number.
    {"2p: 47 and 52",            Deux,   "2", {47, 52},         "",   "1",   1, "",   "",     "1"},
    {"2p: 99 and 102",           Deux,   "2", {99, 102},        "",   "1",   1, "",   "",     "1"},
    {"2p: 102 and 99",           Deux,   "2", {102, 99},        "",   "1",   2, "",   "",     "1"},
    {"4p: 100 99 101 120",       Quatre, "4", {100, 99, 101, 120}, "", "123", 2, "", "",     "1"},
    {"2p: 50 and 50 tie",        Deux,   "2", {50, 50},         "",   "1",   0, "",   "12",   "1"},
    {"3p: 50 47 47 tie",         Trois,  "3", {50, 47, 47},     "",   "12",  0, "",   "123",  "1"},
    {"3p: lowest not out wins",  Trois,  "3", {47, 50, 46},     "1",  "12",  3, "",   "",     "1"},
    // Those out of the game are neither candidates nor competitors.
    {"3p: lowest is out",        Trois,  "3", {46, 50, 48},     "1",  "12",  3, "",   "",     "1"},
    {"4p: two out, 4 lowest left", Quatre, "4", {45, 46, 80, 70}, "12", "123", 4, "", "",     "1"},
    {"4p: 1 out, 2 and 3 tie",   Quatre, "4", {45, 50, 50, 60}, "1",  "123", 0, "1",  "1234", "2"},
    {"4p: 2 out, 3 and 4 tie",   Quatre, "4", {60, 20, 50, 50}, "2",  "123", 0, "2",  "1234", "1"},
    // Several under the limit: out at 45 or more, unless two neighbours tie.
    {"2p: 44 and 44",            Deux,   "2", {44, 44},         "",   "",    0, "",   "",     "1"},
    {"2p: 44 and 30",            Deux,   "2", {44, 30},         "",   "",    0, "",   "",     "1"},
    {"3p: 47 20 20",             Trois,  "3", {47, 20, 20},     "",   "1",   0, "",   "1",    "1"},
    {"3p: 47 20 31",             Trois,  "3", {47, 20, 31},     "",   "1",   0, "1",  "1",    "2"},
    {"3p: 20 47 20, 1-3 unseen", Trois,  "3", {20, 47, 20},     "",   "2",   0, "2",  "2",    "1"},
    {"4p: 10 20 10 46",          Quatre, "4", {10, 20, 10, 46}, "",   "",    0, "4",  "4",    "1"},
    {"4p: 20 46 30 20",          Quatre, "4", {20, 46, 30, 20}, "",   "2",   0, "2",  "2",    "1"},
    {"4p: 46 20 46 10",          Quatre, "4", {46, 20, 46, 10}, "",   "13",  0, "13", "13",   "2"},
    {"4p: 10 46 46 20 tie",      Quatre, "4", {10, 46, 46, 20}, "",   "23",  0, "",   "23",   "1"},
    {"4p: 46 46 20 10 tie 1-2",  Quatre, "4", {46, 46, 20, 10}, "",   "12",  0, "",   "12",   "1"},
    {"4p: 20 46 30 30 tie 3-4",  Quatre, "4", {20, 46, 30, 30}, "",   "2",   0, "",   "2",    "1"},
};
// clang-format on

TEST(JoueurSuivant, PassesTheTurnAndJudgesTheRoundsEnd) {
    for (const Passe& c : kPasses) {
        Partie p;
        p.noterBoites();
        // A real start sets the number of players and puts the game in progress. The scores, marks
        // and player number of the row are then laid over it, so this has to come first.
        commencer(p, c.mode, 1, 1);
        for (int k = 1; k <= 4; ++k)
            p.f.etiScore(int16_t(k)).Caption = k <= p.jeu.nbJoueurs ? platform::Machine::Str(c.scores[k - 1]) : "0";
        marquer(p.jeu.horsJeu, c.hors);
        marquer(p.jeu.limiteAtteinte, c.marques);
        p.f.etiNumJoueur.Caption = c.joueur;
        // Called directly, without the scoring of btcSuivant_Click, so the row's scores already
        // include the turn that ends. In "3p: 47 20 31" player 3 closes the round, 20 and 31 are
        // both under 45 and differ, so player 1 goes out and the turn passes to 2.
        p.jeu.joueurSuivant();
        if (c.gagnant) {
            // An assertion that stops the test, because the next line reads the first box.
            ASSERT_EQ(p.boites.size(), 1u) << c.nom;
            EXPECT_EQ(p.boites[0], "Le gagnant est le joueur " + std::to_string(c.gagnant) + " !") << c.nom;
            EXPECT_EQ(p.jeu.partieEnCours, 0) << c.nom;
        } else {
            EXPECT_TRUE(p.boites.empty()) << c.nom;
            EXPECT_EQ(p.jeu.partieEnCours, 1) << c.nom;
        }
        // Holds in both branches: once the winner has been announced the field is back at zero.
        EXPECT_EQ(p.jeu.gagnant, 0) << c.nom;
        EXPECT_EQ(joueurs(p.jeu.horsJeu), c.horsApres) << c.nom;
        EXPECT_EQ(joueurs(p.jeu.limiteAtteinte), c.marquesApres) << c.nom;
        EXPECT_EQ(p.f.etiNumJoueur.Caption, c.suivant) << c.nom;
    }
}

// Ends the current turn with "&Suivant" with these shutters open; the next turn rolls d1 and d2.
void finirTour(Partie& p, const std::string& laisser, int d1 = 1, int d2 = 1) {
    // Sets the board directly instead of playing shutters, so the points of the turn are simply
    // the sum of the digits in laisser.
    ouvrir(p, laisser);
    // Has to precede the key, since the next player's roll happens while that key is handled.
    p.prochainLancer(d1, d2);
    p.hl.alt('s');
    p.traiter();
}

TEST(JoueurSuivant, APlayerOutIsPassedOverFromThreeStraightToTwo) {
    Partie p;
    commencer(p, Trois, 1, 1);
    p.f.etiScore(1).Caption = " 47";
    p.f.etiScore(2).Caption = " 20";
    p.f.etiScore(3).Caption = " 20";
    // The score was written straight into the caption, without a turn that would have marked it,
    // so the mark is set by hand.
    p.jeu.limiteAtteinte(1) = -1;
    p.f.etiNumJoueur.Caption = "3";
    // 20 + 2 + 9 gives 31. Players 2 and 3 are then under the limit with different scores, so
    // player 1 goes out instead of being kept by a tie.
    finirTour(p, "29");  // 3 ends the round at 31
    EXPECT_EQ(p.f.etiScore(3).Caption, " 31");
    EXPECT_EQ(joueurs(p.jeu.horsJeu), "1");
    std::string ordre = p.f.etiNumJoueur.Caption;
    // The order starts with the 2 left by the round's end. Each of the four turns adds one point
    // and one digit: 2, 3, 2 and 3 play, and the turn finishes at 2.
    for (int tour = 0; tour < 4; ++tour) {
        finirTour(p, "1");
        ordre += p.f.etiNumJoueur.Caption;
    }
    EXPECT_EQ(ordre, "23232");
    EXPECT_EQ(p.f.etiScore(1).Caption, " 47");  // never plays again
    // Two turns each at one point: 20 becomes 22 and 31 becomes 33.
    EXPECT_EQ(p.f.etiScore(2).Caption, " 22");
    EXPECT_EQ(p.f.etiScore(3).Caption, " 33");
    // The marks stay for the whole game.
    EXPECT_EQ(joueurs(p.jeu.limiteAtteinte), "1");
    EXPECT_EQ(p.jeu.partieEnCours, 1);
}

TEST(JoueurSuivant, AGameWonAtARoundsEndStopsThere) {
    Partie p;
    p.noterBoites();
    commencer(p, Deux, 1, 1);
    p.f.etiScore(1).Caption = " 30";
    p.f.etiNumJoueur.Caption = "2";
    std::size_t sonsAvant = 0;
    // Counts the tones at the moment the box is up. An equal count at the end proves that nothing
    // sounded after it.
    p.pendantBoite = [&] { sonsAvant = p.hl.tones.size(); };
    // A roll is ready although none should be used, so a turn started by mistake would run and be
    // noticed.
    p.prochainLancer(3, 4);
    p.hl.alt('s');  // nothing closed: 45 points for player 2
    p.traiter();
    ASSERT_EQ(p.boites, (std::vector<std::string>{"Le gagnant est le joueur 1 !"}));
    // Nothing after the box: no roll, no click.
    EXPECT_EQ(p.hl.tones.size(), sonsAvant);
    // The won game leaves no shutter open, where a new turn would have reopened all nine.
    EXPECT_EQ(ouverts(p), "");
    EXPECT_FALSE(p.f.btcDes.Enabled);
    EXPECT_TRUE(p.f.btcSuivant.Enabled);
    // The same button ends a turn and starts a game. Its caption tells which, and a finished game
    // turns it back to starting.
    EXPECT_EQ(p.f.btcSuivant.Caption, "&Commencer");
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcSuivant);
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "1");
    EXPECT_EQ(p.jeu.partieEnCours, 0);
}

}  // namespace
}  // namespace vantelo::test
