// The computer as player 2: its pause, which shutters it closes and when its turn ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <tuple>

#include "regles.h"

namespace vantelo::test {
namespace {

using platform::Key;

// The computer's turn from a set board. `des`: the dice it finds, then those of each roll
// after a move; `coups`: its moves, each the shutters clicked in order.
struct Tour {
    const char* nom;
    const char* ouverts;
    std::vector<std::pair<int, int>> des;
    std::vector<std::vector<int>> coups;
};

// clang-format off
const Tour kTours[] = {
    {"7 open: 7 alone, though pairs fit", "167",       {{3, 4}, {1, 1}},         {{7}}},
    {"7 closed: 6 then 1",                "1256",      {{3, 4}, {1, 2}},         {{6, 1}}},
    {"9 closed: lowest smaller shutter",  "2345678",   {{4, 5}, {1, 1}},         {{7, 2}}},
    {"12, all open: 9 then 3",            "123456789", {{6, 6}, {1, 1}, {1, 2}}, {{9, 3}, {2}}},
    {"10 is never alone",                 "123456789", {{5, 5}, {1, 1}, {1, 1}}, {{9, 1}, {2}}},
    {"11 is never alone",                 "123456789", {{5, 6}, {1, 1}},         {{9, 2}}},
    {"8 closed, only 4 below it",         "49",        {{4, 4}},                 {}},
    {"2 closed: no move",                 "13456789",  {{1, 1}},                 {}},
    {"a closed pair is not played again", "12569",     {{3, 4}, {3, 4}, {1, 1}}, {{6, 1}, {5, 2}}},
};
// clang-format on

TEST(Ordi, PlaysOneMoveAPassUntilNothingFitsThenEndsItsTurn) {
    for (const Tour& c : kTours) {
        Partie p;
        commencer(p, VsOrdi, 1, 1);
        p.f.etiNumJoueur.Caption = "2";
        ouvrir(p, c.ouverts);
        p.jeu.de1 = int16_t(c.des[0].first);
        p.jeu.de2 = int16_t(c.des[0].second);
        for (std::size_t i = 1; i < c.des.size(); ++i) p.prochainLancer(c.des[i].first, c.des[i].second);
        p.prochainLancer(2, 3);  // player 1's, once the turn is over
        const std::size_t from = p.hl.tones.size();
        Clics clics(p);
        p.jeu.jeuOrdi();

        std::vector<int> tous;
        std::string attendu;
        int reste = 0;
        for (char v : std::string(c.ouverts)) reste += v - '0';
        for (const auto& coup : c.coups) {
            tous.insert(tous.end(), coup.begin(), coup.end());
            attendu += std::string(coup.size(), 'V') + "D";
            reste -= std::accumulate(coup.begin(), coup.end(), 0);
        }
        attendu += "D";
        EXPECT_EQ(clics.volets(), tous) << c.nom;
        EXPECT_EQ(sons(p.hl.tones, from), attendu) << c.nom;
        // Its turn ended with what stayed open; player 1 has rolled.
        EXPECT_EQ(p.f.etiScore(2).Caption, platform::Machine::Str(reste)) << c.nom;
        EXPECT_EQ(p.f.etiNumJoueur.Caption, "1") << c.nom;
        EXPECT_EQ(ouverts(p), "123456789") << c.nom;
        EXPECT_EQ(p.jeu.de1 * 10 + p.jeu.de2, 23) << c.nom;
    }
}

TEST(Ordi, EachMoveShowsBeforeItRollsAgain) {
    Partie p;
    commencer(p, VsOrdi, 1, 1);
    p.f.etiNumJoueur.Caption = "2";
    ouvrir(p, "125679");
    p.f.Vantelo.Refresh();
    p.jeu.de1 = 3;
    p.jeu.de2 = 4;
    // 7 alone, 6 and 1, 2 alone, 5 alone, then nothing fits; then player 1's roll.
    lancers(p, {{3, 4}, {1, 1}, {2, 3}, {1, 1}, {2, 3}});
    std::vector<std::string> vus;  // the shutters on the screen as each roll begins
    p.hl.aChaqueSon = [&](const platform::HeadlessBackend::Tone& t) {
        if (t.frequencyHz == 55 && p.jeu.image == 2) vus.push_back(ouvertsALEcran(p));
    };
    p.jeu.jeuOrdi();
    EXPECT_EQ(vus, (std::vector<std::string>{"12569", "259", "59", "9", "123456789"}));
}

// When each roll ended: its last frame's second click plus that frame's pause, the pause's
// length read from the game as the click starts.
struct FinsDeLancer {
    std::vector<int64_t> fins;
    int images = 0;
    explicit FinsDeLancer(Partie& p) {
        p.hl.aChaqueSon = [this, &p](const platform::HeadlessBackend::Tone& t) {
            if (t.frequencyHz != 50 || ++images < p.jeu.nbImages) return;
            fins.push_back(finAttente(t.startNs, 0.4 / p.jeu.nbImages * p.jeu.image - 0.001));
            images = 0;
        };
    }
};

TEST(Ordi, PlaysAtOnceAfterTheRollThatGivesItTheTurnPausingOverASecondEachTime) {
    Partie p;
    commencer(p, VsOrdi, 1, 1);
    FinsDeLancer fins(p);
    ouvrir(p, "1");                                // player 1 scores 1
    lancers(p, {{3, 4}, {1, 1}, {1, 1}, {2, 3}});  // 7, 2, nothing; then player 1's
    const std::size_t from = p.hl.tones.size();
    p.hl.alt('s');
    p.traiter();
    EXPECT_EQ(sons(p.hl.tones, from), "DVDVDD");  // 7, then 2, then nothing fits
    EXPECT_EQ(p.f.etiScore(1).Caption, " 1");
    EXPECT_EQ(p.f.etiScore(2).Caption, " 36");
    // Player 1's turn, already rolled.
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "1");
    EXPECT_EQ(ouverts(p), "123456789");
    EXPECT_EQ(p.jeu.de1 + p.jeu.de2, 5);
    EXPECT_FALSE(p.f.btcDes.Enabled);
    EXPECT_TRUE(p.f.btcSuivant.Enabled);
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.Volet(1));
    EXPECT_EQ(p.jeu.partieEnCours, 1);

    // After each of its three rolls the next sound, a move or player 1's roll, comes once
    // the time of day is more than a second on.
    ASSERT_EQ(fins.fins.size(), 4u);
    for (std::size_t r = 0; r < 3; ++r) {
        const int64_t fin = fins.fins[r];
        auto suivant = std::find_if(p.hl.tones.begin(), p.hl.tones.end(),
                                    [&](const platform::HeadlessBackend::Tone& t) { return t.startNs >= fin; });
        ASSERT_NE(suivant, p.hl.tones.end());
        EXPECT_GT(suivant->startNs - fin, 1'000'000'000) << r;
        EXPECT_EQ(suivant->startNs, finAttente(fin, 1.0)) << r;
    }
}

TEST(Ordi, KeysTypedDuringItsTurnWaitUntilItIsOver) {
    Partie p;
    commencer(p, VsOrdi, 1, 1);
    ouvrir(p, "1");
    lancers(p, {{3, 4}, {1, 1}, {1, 1}, {2, 3}});  // 7, 2, nothing; then player 1's
    std::string enAttente;                         // at each tone, whether the key still waits
    p.hl.aChaqueSon = [&](const platform::HeadlessBackend::Tone&) { enAttente += p.hl.pending() ? 'o' : '-'; };
    p.hl.alt('s');
    p.hl.type("5");  // for player 1's roll of 5
    p.traiter();
    // Queued all through the computer's turn and player 1's roll, then a click of 8 tones.
    ASSERT_GT(enAttente.size(), 8u);
    EXPECT_EQ(enAttente, std::string(enAttente.size() - 8, 'o') + std::string(8, '-'));
    EXPECT_EQ(p.f.etiScore(2).Caption, " 36");
    EXPECT_EQ(ouverts(p), "12346789");
    EXPECT_TRUE(p.f.btcDes.Enabled);
}

struct Victoire {
    const char* ouverts;
    std::vector<int> clics;
    int premier;  // premierVolet: the first of a pair stays
};

TEST(Ordi, AWinByClosingAllNineEndsItsTurnThere) {
    const Victoire cas[] = {{"7", {7}, 0}, {"16", {6, 1}, 6}};
    for (const Victoire& c : cas) {
        Partie p;
        p.noterBoites();
        commencer(p, VsOrdi, 1, 1);
        p.f.etiNumJoueur.Caption = "2";
        ouvrir(p, c.ouverts);
        p.jeu.de1 = 3;
        p.jeu.de2 = 4;
        std::size_t sonsAvant = 0;
        p.pendantBoite = [&] { sonsAvant = p.hl.tones.size(); };
        const std::size_t from = p.hl.tones.size();
        Clics clics(p);
        p.jeu.jeuOrdi();
        EXPECT_EQ(clics.volets(), c.clics) << c.ouverts;
        EXPECT_EQ(p.boites, (std::vector<std::string>{"Le gagnant est le joueur 2 !"})) << c.ouverts;
        // Nothing after it: no roll, no end of turn.
        EXPECT_EQ(p.hl.tones.size(), sonsAvant) << c.ouverts;
        EXPECT_EQ(sons(p.hl.tones, from), std::string(c.clics.size(), 'V')) << c.ouverts;
        EXPECT_EQ(p.jeu.premierVolet, c.premier) << c.ouverts;
        EXPECT_EQ(p.f.etiNumJoueur.Caption, "2") << c.ouverts;
        EXPECT_EQ(ouverts(p), "") << c.ouverts;
        EXPECT_FALSE(p.f.btcDes.Enabled) << c.ouverts;
        EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcSuivant) << c.ouverts;
        EXPECT_EQ(p.f.btcSuivant.Caption, "&Commencer") << c.ouverts;
        EXPECT_EQ(p.jeu.partieEnCours, 0) << c.ouverts;
    }
}

TEST(Ordi, AGameWonAsItsTurnEndsStopsThere) {
    Partie p;
    p.noterBoites();
    commencer(p, VsOrdi, 1, 1);
    ouvrir(p, "1");                   // player 1 ends at 1
    p.f.etiScore(2).Caption = " 10";  // the computer will reach 53
    lancers(p, {{1, 1}, {1, 1}});     // 2, then nothing fits
    std::size_t sonsAvant = 0;
    p.pendantBoite = [&] { sonsAvant = p.hl.tones.size(); };
    p.hl.alt('s');
    p.traiter();
    EXPECT_EQ(p.boites, (std::vector<std::string>{"Le gagnant est le joueur 1 !"}));
    EXPECT_EQ(p.hl.tones.size(), sonsAvant);  // no roll for anybody after it
    EXPECT_EQ(p.jeu.partieEnCours, 0);
    EXPECT_EQ(ouverts(p), "");
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcSuivant);
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "1");
}

TEST(Ordi, AWholeGameFromCommencerToTheComputersWin) {
    Partie p;
    p.noterBoites();
    ASSERT_TRUE(p.f.cdoJ(1).Value);  // "VS ordi" is the mode at start
    std::size_t sonsAvant = 0;
    p.pendantBoite = [&] { sonsAvant = p.hl.tones.size(); };
    // Player 1: 12 (9 and 3), 11 (7 and 4), 2, then 12 that nothing fits.
    p.prochainLancer(6, 6);
    p.hl.key(Key::Enter);
    p.hl.type("93");
    for (auto [d1, d2, volets] : {std::tuple{5, 6, "74"}, {1, 1, "2"}, {6, 6, ""}}) {
        p.prochainLancer(d1, d2);
        p.hl.key(Key::Enter);
        p.hl.type(volets);
    }
    p.traiter();
    ASSERT_EQ(ouverts(p), "1568");
    ASSERT_EQ(p.jeu.partieEnCours, 1);
    // The computer: 9, 8, 7, 5, 4, 3 and 2 alone, then 7 with 6 and 1.
    for (auto [d1, d2] : {std::pair{4, 5}, {4, 4}, {3, 4}, {2, 3}, {2, 2}, {1, 2}, {1, 1}, {3, 4}})
        p.prochainLancer(d1, d2);
    Clics clics(p);
    p.hl.alt('s');
    p.traiter();
    EXPECT_EQ(clics.volets(), (std::vector<int>{9, 8, 7, 5, 4, 3, 2, 6, 1}));
    EXPECT_EQ(p.boites, (std::vector<std::string>{"Le gagnant est le joueur 2 !"}));
    EXPECT_EQ(p.hl.tones.size(), sonsAvant);
    EXPECT_EQ(p.jeu.partieEnCours, 0);
    EXPECT_EQ(p.f.etiNumJoueur.Caption, "2");
    EXPECT_TRUE(p.f.cdoJ(1).Value);
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcSuivant);
    for (int16_t k = 1; k <= 2; ++k) {
        EXPECT_EQ(p.f.etiScore(k).Caption, "0");
        EXPECT_FALSE(p.f.etiScore(k).Visible);
    }
}

}  // namespace
}  // namespace vantelo::test
