// The date and time line and the time elapsed in a game.
#include <gtest/gtest.h>

#include "partie.h"

namespace vantelo::test {
namespace {

struct Quand {
    int year, month, day, hour, minute, second;
    const char* ligne;
};

TEST(Horloge, TheDateLineIsFrenchWithTheTimeAfterTwoBlanks) {
    const Quand cas[] = {
        {2026, 12, 22, 14, 3, 27, "Mardi 22 Décembre 2026  14:03:27"},
        {1998, 1, 5, 14, 3, 27, "Lundi 5 Janvier 1998  14:03:27"},   // single-digit day and month
        {2027, 2, 7, 9, 5, 0, "Dimanche 7 Février 2027  09:05:00"},  // a Sunday in February
        {2028, 8, 15, 23, 59, 59, "Mardi 15 Août 2028  23:59:59"},
        {1753, 1, 1, 0, 0, 0, "Lundi 1 Janvier 1753  00:00:00"},
        // Outside the calendar's years the line shows the date as digits and the game goes on.
        {2080, 3, 4, 12, 0, 0, "04-03-2080  12:00:00"},
        {1700, 3, 4, 12, 0, 0, "04-03-1700  12:00:00"},
    };
    for (const Quand& q : cas) {
        Partie p(q.year, q.month, q.day, q.hour, q.minute, q.second);
        EXPECT_EQ(platform::toUtf8(p.f.etiDteHre.Caption), q.ligne);
        EXPECT_NE(p.ligne(22).find(q.ligne), std::string::npos) << p.ligne(22);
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
            EXPECT_NE(p.ligne(22).find(c.ligne), std::string::npos) << p.ligne(22);
        }
    }
}

TEST(Horloge, TheLineIsRewrittenAtEveryTick) {
    Partie p;
    p.laisserPasser(1.0);  // 18 ticks: the first Timer event
    EXPECT_EQ(platform::toUtf8(p.f.etiDteHre.Caption), "Mardi 22 Décembre 2026  14:03:28");
    p.laisserPasser(3.0);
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
    const Etape etapes[] = {{1, "0", "01"},  {8, "0", "09"},  {1, "0", "10"},    {49, "0", "59"},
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
    EXPECT_NE(p.ligne(22).find(" 32767:00"), std::string::npos);  // it still fits its six cells
}

TEST(Horloge, APauseAcrossMidnightStillEnds) {
    Partie p(2026, 12, 31, 23, 59, 59);
    p.hl.advance(900'000'000);  // 0.1 s before midnight
    p.f.Volet(2).Enabled = platform::True;
    // A pause that never ends meets Ctrl+C a minute on, rather than hang the suite.
    p.hl.breakAt(p.hl.now() + 60'000'000'000LL);
    EXPECT_NO_THROW(p.jeu.btcDes_Click());  // its pauses span midnight
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.Volet(2));
    p.jeu.MinDteHre_Timer();
    EXPECT_EQ(platform::toUtf8(p.f.etiDteHre.Caption).substr(0, 23), "Vendredi 1 Janvier 2027");
}

}  // namespace
}  // namespace vantelo::test
