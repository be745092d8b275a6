// The date and time line, the elapsed time, and the About and rules boxes.
#include <gtest/gtest.h>

#include "partie.h"

namespace vantelo::test {
namespace {

using platform::Key;

struct Quand {
    int year, month, day, hour, minute, second;
    const char* ligne;
};

TEST(Horloge, TheDateLineIsFrenchWithTheTimeAfterTwoBlanks) {
    const Quand cas[] = {
        {2026, 12, 22, 14, 3, 27, "Mardi 22 Décembre 2026  14:03:27"},
        {1998, 1, 5, 14, 3, 27, "Lundi 5 Janvier 1998  14:03:27"},      // single-digit day and month
        {2027, 2, 7, 9, 5, 0, "Dimanche 7 Février 2027  09:05:00"},     // a Sunday in February
        {2028, 8, 15, 23, 59, 59, "Mardi 15 Août 2028  23:59:59"},
        {1753, 1, 1, 0, 0, 0, "Lundi 1 Janvier 1753  00:00:00"},
        // Outside the calendar's years the line shows the date as digits and the game goes on.
        {2080, 3, 4, 12, 0, 0, "04-03-2080  12:00:00"},
        {1700, 3, 4, 12, 0, 0, "04-03-1700  12:00:00"},
    };
    for (const Quand& q : cas) {
        Partie p(q.year, q.month, q.day, q.hour, q.minute, q.second);
        EXPECT_EQ(platform::toUtf8(p.f.etiDteHre.Caption), q.ligne);
        EXPECT_NE(p.row(22).find(q.ligne), std::string::npos) << p.row(22);
    }
}

TEST(Horloge, AtMidnightTheLineShowsTheOldDayOrTheNewNeverAMixture) {
    const struct {
        int64_t apresMs;  // after 23:59:59
        const char* ligne;
    } cas[] = {
        {400, "Mardi 22 Décembre 2026  23:59:59"},
        {500, "Mardi 22 Décembre 2026  23:59:59"},
        {600, "Mardi 22 Décembre 2026  23:59:59"},
        {1000, "Mercredi 23 Décembre 2026  00:00:00"},
    };
    for (const auto& c : cas) {
        // Also with the clock moving on between reads, as it does on a real machine.
        for (int64_t pas : {int64_t(0), int64_t(450'000'000)}) {
            Partie p(2026, 12, 22, 23, 59, 59);
            p.hl.advance(c.apresMs * 1'000'000);
            p.hl.pasParLecture = pas;
            p.jeu.MinDteHre_Timer();
            p.hl.pasParLecture = 0;
            p.f.Vantelo.Refresh();
            EXPECT_EQ(platform::toUtf8(p.f.etiDteHre.Caption), c.ligne) << c.apresMs << " ms, " << pas;
            EXPECT_NE(p.row(22).find(c.ligne), std::string::npos) << p.row(22);
        }
    }
}

TEST(Horloge, TheLineIsRewrittenAtEveryTick) {
    Partie p;
    p.runFor(1.0);  // 18 ticks: the first Timer event
    EXPECT_EQ(platform::toUtf8(p.f.etiDteHre.Caption), "Mardi 22 Décembre 2026  14:03:28");
    p.runFor(3.0);
    EXPECT_EQ(platform::toUtf8(p.f.etiDteHre.Caption), "Mardi 22 Décembre 2026  14:03:31");
}

TEST(Horloge, ElapsedTimeCountsTicksOfAGame) {
    Partie p;
    p.jeu.partieEnCours = 1;
    struct Etape {
        int ticks;
        const char* minutes;
        const char* secondes;
    };
    const Etape etapes[] = {{1, "0", "01"}, {8, "0", "09"}, {1, "0", "10"}, {49, "0", "59"},
                            {1, " 1", "00"}, {1, " 1", "01"}, {659, " 12", "00"}};
    for (const Etape& e : etapes) {
        for (int i = 0; i < e.ticks; ++i) p.jeu.MinDteHre_Timer();
        EXPECT_EQ(p.f.etiTempsM.Caption, e.minutes);
        EXPECT_EQ(p.f.etiTempsS.Caption, e.secondes);
    }
    // Between games both counters are held at zero.
    p.jeu.partieEnCours = 0;
    p.jeu.MinDteHre_Timer();
    EXPECT_EQ(p.f.etiTempsM.Caption, "0");
    EXPECT_EQ(p.f.etiTempsS.Caption, "00");
    EXPECT_EQ(p.jeu.minutes, 0);
    EXPECT_EQ(p.jeu.secondes, 0);
}

TEST(Horloge, MinutesStopAtTheLargestCountInsteadOfTurningNegative) {
    Partie p;
    p.jeu.partieEnCours = 1;
    p.jeu.minutes = 32766;
    p.jeu.secondes = 59;
    p.jeu.MinDteHre_Timer();
    EXPECT_EQ(p.f.etiTempsM.Caption, " 32767");
    p.jeu.secondes = 59;
    p.jeu.MinDteHre_Timer();
    EXPECT_EQ(p.f.etiTempsM.Caption, " 32767");
    p.f.Vantelo.Refresh();
    EXPECT_NE(p.row(22).find(" 32767:00"), std::string::npos);  // it still fits its six cells
}

TEST(Horloge, APauseAcrossMidnightStillEnds) {
    Partie p(2026, 12, 31, 23, 59, 59);
    p.hl.advance(900'000'000);  // 0.1 s before midnight
    p.f.Volet(2).Enabled = platform::True;
    p.jeu.btcDes_Click();        // its pauses span midnight
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.Volet(2));
    p.jeu.MinDteHre_Timer();
    EXPECT_EQ(platform::toUtf8(p.f.etiDteHre.Caption).substr(0, 23), "Vendredi 1 Janvier 2027");
}

// The lines a message box shows, read back from the screen.
std::vector<std::string> lignesDeBoite(const Partie& p, std::string* titre) {
    std::vector<std::string> lignes;
    int top = -1, left = -1;
    for (int y = 0; y < platform::kScreenHeight && top < 0; ++y)
        for (int x = 0; x < platform::kScreenWidth; ++x)
            if (p.cell(x, y).attr == platform::attr(7, 0) && p.cell(x, y).ch == 0xDA) {
                top = y;
                left = x;
                break;
            }
    if (top < 0) return lignes;
    int right = left;
    while (p.cell(right, top).ch != 0xBF) ++right;
    std::string bord = p.row(top);
    *titre = platform::toUtf8(platform::Text(p.hl.screen().rowText(top).substr(left + 1, right - left - 1)));
    for (int y = top + 2; p.cell(left, y).ch == 0xB3; ++y) {
        auto r = p.hl.screen().rowText(y).substr(left + 2, right - left - 3);
        std::string s = platform::toUtf8(platform::Text(r));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        lignes.push_back(s);
    }
    // The last two rows are the blank line and the "OK" button.
    lignes.resize(lignes.size() - 2);
    return lignes;
}

struct Boite {
    std::string titre;
    std::vector<std::string> lignes;
    int gauche;
};

std::vector<Boite> boitesDe(Partie& p, char touche) {
    std::vector<Boite> boites;
    p.hl.onStarved = [&](platform::Headless& h) {
        Boite b;
        b.lignes = lignesDeBoite(p, &b.titre);
        boites.push_back(b);
        h.key(Key::Enter);
    };
    p.hl.alt(touche);
    p.run();
    return boites;
}

TEST(APropos, ShowsTwoBoxesOneAfterTheOther) {
    Partie p;
    auto boites = boitesDe(p, 'p');
    ASSERT_EQ(boites.size(), 2u);
    for (auto& b : boites) EXPECT_NE(b.titre.find(" RÉALISATION: "), std::string::npos) << b.titre;
    EXPECT_EQ(boites[0].lignes,
              (std::vector<std::string>{"VANTELO 1.11 Jeu de volets et de dés pour deux à quatre joueurs"}));
    EXPECT_EQ(boites[1].lignes,
              (std::vector<std::string>{
                  "Distribuez ce programme à tous vos amis et à d'autres personnes ! L'auteur",
                  "ne peut pas être tenu responsable des problèmes liés à l'utilisation du",
                  "programme.",
                  "Si vous voulez me faire pars de vos remarques, voici mes coordonnés:",
                  "",
                  "L'équipe VANTELO",
                  "12, rue des Volets",
                  "00000 Dé-sur-Table",
                  "Tel et FAX: 00 00 00 00 00",
                  "E-Mail    : contact@vantelo.invalid",
                  "Site Web  : http://vantelo.invalid/",
              }));
}

TEST(Regle, ShowsTheRulesWrappedInThreeParagraphs) {
    Partie p;
    auto boites = boitesDe(p, 'r');
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_NE(boites[0].titre.find(" Règle du jeu "), std::string::npos);
    EXPECT_EQ(boites[0].lignes,
              (std::vector<std::string>{
                  "    Ce jeu consiste à additionner le résultat des deux dés et à fermer le",
                  "nombre de volets adéquats (1 ou 2 volets).",
                  "Exemple: Si l'on a 5 et 2 aux dés, ce qui donne 7 (5+2=7), on peut fermer",
                  "les volets 6 et 1, 5 et 2, 4 et 3 ou le volet 7.",
                  "    Le but du jeu est d'avoir le moins de volets ouverts lorsque l'on ne",
                  "peut plus jouer (on ne peut fermer les volets adéquats). Un joueur aura",
                  "perdu si son score dépasse 45, et qu'aucun autre joueur ne le dépasse",
                  "pendant le tour. Un joueur qui réussi à fermer tous les volets pendant son",
                  "tour a gagné.",
              }));
    // No game state moved.
    EXPECT_EQ(p.jeu.partieEnCours, 0);
    EXPECT_EQ(p.f.btcSuivant.Caption, "&Commencer");
}

}  // namespace
}  // namespace vantelo::test
