// Closing shutters against the dice: one shutter or a pair, refused pairs, taking back, keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "regles.h"

namespace vantelo::test {
namespace {

using platform::Key;

// Plays the gestures, then lets the game handle them.
void jouer(Partie& p, const std::string& gestes) {
    saisir(p, gestes);
    // saisir() only queues input, so the whole script is waiting before the first gesture is
    // handled here.
    p.traiter();
}

// Gestures on shutters in saisir()'s script, "&Annuler" left out.
int gestesDeVolet(const std::string& gestes) {
    std::istringstream in(gestes);
    int n = 0;
    // Tokens are split at blanks, so the gestures in a table row need a blank between them, though
    // saisir() itself would read them without. "c7 x c4 c1" counts 3.
    for (std::string g; in >> g;) n += g[0] != 'x';
    return n;
}

// One row of the table: a first roll of d1 and d2, the board to set, the gestures, then the state
// expected once they are handled. `avant` can't be empty, since its first digit picks the shutter
// that gets the focus.
struct Choix {
    std::string nom;
    int d1, d2;
    const char* avant;   // open shutters when the gestures begin
    std::string gestes;  // as saisir() reads them
    const char* apres;   // open shutters after them
    // 0 after a shutter that matches the total alone, a refused pair or a take back; the first
    // shutter clicked while a pair is pending and also once it is complete.
    int premier;         // premierVolet after them
    bool des, annuler, suivant;
    // The second click of a refused pair sounds before the refusal, hence "VV!" and not "V!".
    const char* sons;  // see sons(): "V" a click that sounded, "!" a refused pair
};

std::vector<Choix> tableDesChoix() {
    // clang-format off
    std::vector<Choix> t = {
        {"7 alone",                      3, 4, "123456789", "c7",       "12345689",  0, true,  false, false, "V"},
        {"6 then 1",                     3, 4, "123456789", "c6 c1",    "2345789",   6, true,  false, false, "VV"},
        {"1 then 6",                     3, 4, "123456789", "c1 c6",    "2345789",   1, true,  false, false, "VV"},
        {"5 then 2",                     3, 4, "123456789", "c5 c2",    "1346789",   5, true,  false, false, "VV"},
        {"2 then 5",                     3, 4, "123456789", "c2 c5",    "1346789",   2, true,  false, false, "VV"},
        {"4 then 3",                     3, 4, "123456789", "c4 c3",    "1256789",   4, true,  false, false, "VV"},
        {"3 then 4",                     3, 4, "123456789", "c3 c4",    "1256789",   3, true,  false, false, "VV"},
        {"12: 9 then 3",                 6, 6, "123456789", "c9 c3",    "1245678",   9, true,  false, false, "VV"},
        {"12: 9 then 4 refused",         6, 6, "123456789", "c9 c4",    "123456789", 0, false, false, true,  "VV!"},
        {"pending 3, then 7 is no pair", 3, 4, "123456789", "c3 c7",    "123456789", 0, false, false, true,  "VV!"},
        {"first nothing completes",      1, 2, "123456789", "c9",       "12345678",  9, false, true,  false, "V"},
        {"5: take back reopens 7",       2, 3, "123456789", "c7 x",     "123456789", 0, false, true,  true,  "V"},
        {"take back twice",              2, 3, "123456789", "c7 x x",   "123456789", 0, false, true,  true,  "V"},
        {"take back, then a pair",       2, 3, "123456789", "c7 x c4 c1", "2356789", 4, true,  false, false, "VVV"},
        {"pending 1 taken back",         6, 6, "123456789", "c1 x",     "123456789", 0, false, true,  true,  "V"},
        {"pending 9 taken back",         6, 6, "123456789", "c9 x",     "123456789", 0, false, true,  true,  "V"},
        {"only 9 open, total 10",        5, 5, "9",         "c9",       "",          9, false, true,  false, "V"},
        {"only 9 open, taken back",      5, 5, "9",         "c9 x",     "9",         0, false, true,  true,  "V"},
        {"digit on another shutter",     2, 3, "123456789", "k5",       "12346789",  0, true,  false, false, "V"},
        {"digit of a closed shutter",    3, 4, "123456789", "c5 k5",    "12346789",  5, false, true,  false, "V"},
        {"0 and letters",                3, 4, "123456789", "k0 kz kA", "123456789", 0, false, false, true,  ""},
        {"Alt+digit",                    2, 3, "123456789", "a5",       "12346789",  0, true,  false, false, "V"},
        {"Alt+digits make a pair",       3, 4, "123456789", "a6 a1",    "2345789",   6, true,  false, false, "VV"},
        {"after a full choice, ignored", 3, 4, "123456789", "c7 c1 k2", "12345689",  0, true,  false, false, "V"},
    };
    // clang-format on
    // A first 7 against a 5: every second shutter is wrong and the 7 opens again.
    for (int s = 1; s <= 9; ++s)
        if (s != 7)
            t.push_back({"5: 7 then " + std::to_string(s), 2, 3, "123456789", "c7 c" + std::to_string(s), "123456789",
                         0, false, false, true, "VV!"});
    // The loop leaves out 7 because the first gesture has already closed it. With any other
    // shutter the sum is at least 8, so it can't make 5.
    return t;
}

TEST(Volets, ChoosingShuttersForTheDiceTotal) {
    for (const Choix& c : tableDesChoix()) {
        Partie p;
        // A new game for each row, so no pending shutter or score carries over. The board comes up
        // full and is cut down to `avant` only after the roll.
        commencer(p, Deux, c.d1, c.d2);
        ouvrir(p, c.avant);
        p.f.Volet(int16_t(c.avant[0] - '0')).SetFocus();  // where a roll leaves it
        // Taken after the opening roll, so that sons() tells the gestures alone.
        const std::size_t from = p.hl.tones.size();
        jouer(p, c.gestes);
        EXPECT_EQ(ouverts(p), c.apres) << c.nom;
        EXPECT_EQ(p.jeu.premierVolet, c.premier) << c.nom;
        // The != 0 makes a bool of the property, which then compares with the row's bool whatever
        // number stands for true.
        EXPECT_EQ(p.f.btcDes.Enabled != 0, c.des) << c.nom;
        EXPECT_EQ(p.f.btcAnnuler.Enabled != 0, c.annuler) << c.nom;
        EXPECT_EQ(p.f.btcSuivant.Enabled != 0, c.suivant) << c.nom;
        EXPECT_EQ(sons(p.hl.tones, from), c.sons) << c.nom;
        // A choice completed by the last gesture leaves the focus on the dice.
        if (c.des && std::count(c.sons, c.sons + std::strlen(c.sons), 'V') == gestesDeVolet(c.gestes)) {
            // Reached only when every shutter gesture sounded. "c7 x c4 c1" has three clicks and
            // three "V", so it is checked; "c7 c1 k2" has three gestures but one "V", its last two
            // being ignored after the choice was complete, so it is not.
            EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcDes) << c.nom;
        }
        // Holds even for "only 9 open, total 10", which leaves no shutter open: 9 is not 10, so
        // the choice is still pending and nobody has won.
        EXPECT_EQ(p.jeu.gagnant, 0) << c.nom;
        EXPECT_EQ(p.jeu.partieEnCours, 1) << c.nom;
    }
}

// Against a 5, the 7 waits as the first of a pair and the 6 is refused: two clicks of 8 tones and
// two low ones make the 18.
TEST(Volets, AClickSoundsAFallingScaleAndARefusedPairTwoLowTones) {
    Partie p;
    commencer(p, Deux, 2, 3);
    const std::size_t from = p.hl.tones.size();
    jouer(p, "c7 c6");
    const auto& t = p.hl.tones;
    ASSERT_EQ(t.size() - from, 18u);
    const double scale[8] = {400, 350, 300, 250, 200, 150, 100, 80};
    for (std::size_t i = 0; i < 16; ++i) {
        const auto& s = t[from + i];
        EXPECT_EQ(s.frequencyHz, scale[i % 8]) << i;
        // About 5.5 ms for each of the first seven tones and 22 ms for the last. The margin of 1
        // ns allows for durations being whole nanoseconds.
        EXPECT_NEAR(double(s.durationNs), (i % 8 == 7 ? 0.4 : 0.1) * kTick * 1e9, 1.0) << i;
    }
    // Each tone of a click follows the one before it.
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_EQ(t[from + i].startNs, t[from + i - 1].startNs + t[from + i - 1].durationNs) << i;
    const auto &bas1 = t[from + 16], &bas2 = t[from + 17];
    EXPECT_EQ(bas1.frequencyHz, 37);
    EXPECT_EQ(bas2.frequencyHz, 37);
    EXPECT_NEAR(double(bas1.durationNs), 2 * kTick * 1e9, 1.0);
    EXPECT_NEAR(double(bas2.durationNs), 2 * kTick * 1e9, 1.0);
    EXPECT_EQ(bas1.startNs, t[from + 15].startNs + t[from + 15].durationNs);
    // More than 0.22 s of time of day between the two, and no longer than that takes.
    EXPECT_GT(bas2.startNs - bas1.startNs, 220'000'000);
    // The pause counts from the start of the first low tone, not its end. Four ticks last about
    // 0.2197 s, so near 0.22 that single-precision rounding can decide whether a fifth is needed;
    // finAttente() therefore works from the actual start instead of a fixed number of ticks.
    EXPECT_EQ(bas2.startNs, finAttente(bas1.startNs, 0.22));
}

struct Dernier {
    const char* nom;
    const char* avant;
    const char* gestes;  // d1 = 3, d2 = 4
};

TEST(Volets, ClosingTheLastShutterWinsTheTurnsPlayer) {
    const Dernier cas[] = {
        {"7 alone, clicked", "7", "c7"},
        {"7 alone, typed", "7", "k7"},
        {"a pair", "16", "c1 c6"},
        {"a pair, typed", "16", "k6 k1"},
    };
    for (const Dernier& c : cas) {
        Partie p;
        // Without this nothing would answer the winner's box, and the backend fails when a modal
        // box has no input left.
        p.noterBoites();
        commencer(p, Trois, 3, 4);
        // Player 3 instead of the opening player 1, so the test shows that the winner is taken
        // from this label.
        p.f.etiNumJoueur.Caption = "3";
        ouvrir(p, c.avant);
        p.f.Volet(int16_t(c.avant[0] - '0')).SetFocus();
        // Each starts at the opposite of what is expected, so the checks fail if the box never
        // opens.
        bool annuler = true, focusDes = false;
        int gagnant = 0;
        // These must be read while the box is open: by the time jouer() returns, the winner is
        // back to 0 and the focus has moved to "&Commencer".
        p.pendantBoite = [&] {
            annuler = p.f.btcAnnuler.Enabled;
            focusDes = p.f.Vantelo.focused() == &p.f.btcDes;
            gagnant = p.jeu.gagnant;
        };
        jouer(p, c.gestes);
        EXPECT_EQ(p.boites, (std::vector<std::string>{"Le gagnant est le joueur 3 !"})) << c.nom;
        EXPECT_FALSE(annuler) << c.nom;
        EXPECT_TRUE(focusDes) << c.nom;
        EXPECT_EQ(gagnant, 3) << c.nom;
        // Then the board is put back for a new game.
        EXPECT_EQ(p.jeu.partieEnCours, 0) << c.nom;
        EXPECT_EQ(p.jeu.gagnant, 0) << c.nom;
        EXPECT_FALSE(p.f.btcDes.Enabled) << c.nom;
        EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcSuivant) << c.nom;
        EXPECT_EQ(p.f.etiNumJoueur.Caption, "3") << c.nom;
    }
}

TEST(Volets, KeysTypedDuringARollAreHandledAfterIt) {
    Partie p;
    commencer(p, Deux, 2, 3);
    jouer(p, "c5");
    // Enter rolls below only because the completed choice left the focus on the dice.
    ASSERT_EQ(p.f.Vantelo.focused(), &p.f.btcDes);
    p.prochainLancer(3, 4);
    p.hl.key(Key::Enter);  // rolls
    p.hl.type("7");
    p.traiter();
    // The 5 stays closed from the first roll. Had the 7 been handled before the new roll, it would
    // have been ignored, the choice for 5 being complete; its closing shows that it met the total
    // of 7.
    EXPECT_EQ(ouverts(p), "1234689");
    EXPECT_TRUE(p.f.btcDes.Enabled);
}

}  // namespace
}  // namespace vantelo::test
