// The roll: frames, faces on the screen, clicks, reseeds, slowing pauses and where the focus lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "partie.h"

namespace vantelo::test {
namespace {

// When each wait of a roll ended, from the clicks: a frame's 50 Hz click starts its wait,
// the next frame's 55 Hz click comes when it ends.
struct Attente {
    int64_t debut, fin;
};
std::vector<Attente> waits(const std::vector<platform::HeadlessBackend::Tone>& tones, std::size_t from, int64_t endNs) {
    std::vector<Attente> out;
    for (std::size_t i = from; i + 1 < tones.size(); i += 2)
        out.push_back({tones[i + 1].startNs, i + 2 < tones.size() ? tones[i + 2].startNs : endNs});
    return out;
}

TEST(Lancer, EachPauseEndsAtTheFirstTickPastItsBound) {
    // Every frame count: whether "less 0.001" moves a wait across a tick depends on it.
    for (int frames = 10; frames <= 19; ++frames) {
        Partie p;
        p.f.Volet(4).Enabled = platform::True;
        const std::size_t from = p.hl.tones.size();
        // The game's own pause of each frame, read as the next frame begins and after the last.
        std::vector<double> attentes;
        p.hl.aChaqueSon = [&](const platform::HeadlessBackend::Tone& t) {
            if (t.frequencyHz == 55 && p.hl.tones.size() - 1 > from) attentes.push_back(p.jeu.attente);
        };
        p.app.machine().scriptRandom((frames - 10) / 10.0 + 0.05);
        const int sleeps = p.hl.sleeps();
        p.jeu.btcDes_Click();
        attentes.push_back(p.jeu.attente);
        ASSERT_EQ(p.jeu.nbImages, frames);
        ASSERT_EQ(p.hl.tones.size() - from, std::size_t(2 * frames));
        ASSERT_EQ(attentes.size(), std::size_t(frames));
        auto w = waits(p.hl.tones, from, p.hl.now());
        double nominal = 0;
        for (int k = 1; k <= frames; ++k) {
            const int image = k < frames ? k + 1 : 1;  // the load frame left the counter at 1
            const double bound = 0.4 / frames * image - 0.001;
            EXPECT_DOUBLE_EQ(attentes[std::size_t(k - 1)], 0.4 / frames * image) << frames << " frame " << k;
            nominal += attentes[std::size_t(k - 1)] - 0.001;
            EXPECT_EQ(w[k - 1].fin, finAttente(w[k - 1].debut, bound)) << frames << " frame " << k;
            EXPECT_GE(double(w[k - 1].fin - w[k - 1].debut) / 1e9, bound - kTick);
        }
        EXPECT_NEAR(nominal, 0.2 * (frames + 1) - 0.001 * frames, 1e-9) << frames;
        if (frames == 10 || frames == 19) {
            EXPECT_NEAR(nominal, frames == 10 ? 2.19 : 3.981, 1e-9);
        }
        // Each frame wakes twice, for its second click and at the end of its pause, not at
        // every tick; the first click may wait for the load frame's.
        EXPECT_LE(p.hl.sleeps() - sleeps, 2 * frames + 1) << frames;
        EXPECT_EQ(p.jeu.image, 1);
        EXPECT_EQ(p.jeu.premierVolet, 0);
        EXPECT_TRUE(p.f.btcSuivant.Enabled);
        EXPECT_FALSE(p.f.btcDes.Enabled);
        EXPECT_EQ(p.f.Vantelo.focused(), &p.f.Volet(4));
    }
}

// The face a die shows on the screen, told from its pips; 0 when they make no face.
int faceALEcran(const Partie& p, int de) {
    static const char* const kFaces[7] = {"", "4", "17", "147", "1267", "12467", "123567"};
    const int dx[8] = {0, 1, 7, 1, 4, 7, 1, 7}, dy[8] = {0, 0, 0, 1, 1, 1, 2, 2};
    const auto r = (de == 1 ? p.f.DE1 : p.f.DE2).screenRect();
    std::string pips;
    for (int k = 1; k <= 7; ++k)
        if (p.cellule(r.x + 1 + dx[k], r.y + 1 + dy[k]).ch == '*') pips += char('0' + k);
    for (int face = 1; face <= 6; ++face)
        if (pips == kFaces[face]) return face;
    return 0;
}

TEST(Lancer, EachFrameShowsDieOneAndClicksBeforeDieTwoIsDrawn) {
    Partie p;
    const int frames = 10;
    p.app.machine().scriptRandom(0.0);
    // Faces that change at every frame: 1+4, 2+5, ... so that a die drawn early shows.
    for (int k = 1; k <= frames; ++k)
        p.app.machine().scriptRandom({(k - 1) % 6 / 6.0 + 0.01, (k + 2) % 6 / 6.0 + 0.01});
    struct Vue {
        double hz;
        int64_t duree;
        int de1, de2;        // the game's dice as the click sounds
        int ecran1, ecran2;  // what the screen showed then
    };
    std::vector<Vue> vues;
    p.hl.aChaqueSon = [&](const platform::HeadlessBackend::Tone& t) {
        vues.push_back({t.frequencyHz, t.durationNs, p.jeu.de1, p.jeu.de2, faceALEcran(p, 1), faceALEcran(p, 2)});
    };
    const int avant2 = faceALEcran(p, 2);
    p.jeu.btcDes_Click();
    ASSERT_EQ(vues.size(), std::size_t(2 * frames));
    int montre2 = avant2;  // die 2 as the last frame left it
    for (int k = 1; k <= frames; ++k) {
        const Vue &un = vues[std::size_t(2 * k - 2)], &deux = vues[std::size_t(2 * k - 1)];
        EXPECT_EQ(un.hz, 55) << "frame " << k;
        EXPECT_EQ(deux.hz, 50) << "frame " << k;
        for (const Vue* v : {&un, &deux}) EXPECT_NEAR(double(v->duree), 0.1 * kTick * 1e9, 1.0);
        // As die 1 clicks, the screen still shows the frame before.
        EXPECT_EQ(un.ecran2, montre2) << "frame " << k;
        // As die 2 clicks, die 1's new face is on the screen, and die 2 still shows the old one.
        EXPECT_EQ(deux.ecran1, deux.de1) << "frame " << k;
        EXPECT_EQ(deux.ecran2, montre2) << "frame " << k;
        if (k > 1) {
            EXPECT_NE(deux.de2, montre2) << "frame " << k;  // so that the check above can fail
        }
        montre2 = deux.de2;
    }
    EXPECT_EQ(faceALEcran(p, 1), p.jeu.de1);
    EXPECT_EQ(faceALEcran(p, 2), p.jeu.de2);
    EXPECT_EQ(p.jeu.de1 * 10 + p.jeu.de2, 41);
}

TEST(Lancer, LoadFrameMakesNoPause) {
    Partie p;
    EXPECT_EQ(p.jeu.image, 1);
    EXPECT_EQ(p.jeu.nbImages, 10000);
    ASSERT_EQ(p.hl.tones.size(), 2u);
    // Only the first click's length lies between the two: nothing waited on the clock.
    EXPECT_EQ(p.hl.tones[1].startNs - p.hl.tones[0].startNs, p.hl.tones[0].durationNs);
}

TEST(Lancer, FacesShowTheirPips) {
    const std::vector<int16_t> pips[7] = {
        {}, {4}, {1, 7}, {1, 4, 7}, {1, 2, 6, 7}, {1, 2, 4, 6, 7}, {1, 2, 3, 5, 6, 7}};
    // Where each pip stands on screen, from the die's top-left inside cell.
    const int dx[8] = {0, 1, 7, 1, 4, 7, 1, 7}, dy[8] = {0, 0, 0, 1, 1, 1, 2, 2};
    for (int face = 1; face <= 6; ++face) {
        Partie p;
        p.prochainLancer(face, 7 - face);
        p.jeu.btcDes_Click();
        p.f.Vantelo.Refresh();
        ASSERT_EQ(p.jeu.de1, face);
        ASSERT_EQ(p.jeu.de2, 7 - face);
        for (int die = 1; die <= 2; ++die) {
            const auto& arr = die == 1 ? p.f.d1nbr : p.f.d2nbr;
            const auto& want = pips[die == 1 ? face : 7 - face];
            auto inside = (die == 1 ? p.f.DE1 : p.f.DE2).screenRect();
            for (int16_t k = 1; k <= 7; ++k) {
                bool on = std::find(want.begin(), want.end(), k) != want.end();
                EXPECT_EQ(arr(k).Visible != 0, on) << "face " << face << " die " << die << " pip " << k;
                EXPECT_EQ(p.cellule(inside.x + 1 + dx[k], inside.y + 1 + dy[k]).ch, on ? '*' : ' ');
            }
        }
    }
}

TEST(Lancer, WithNoShutterOpenTheFocusStays) {
    Partie p;
    p.jeu.premierVolet = 3;
    p.jeu.btcDes_Click();
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcSuivant);
    EXPECT_EQ(p.jeu.premierVolet, 0);  // a pending first shutter is forgotten
}

TEST(Lancer, FromCodeWhileTheButtonIsDisabledRollsAsAClickDoes) {
    struct Lancer {
        std::vector<std::pair<int64_t, double>> sons;  // from the roll's start
        int de1, de2;
        std::string ecran;
        bool des, suivant;
        int16_t premier;
        bool focusSurVolet3;
    };
    auto lancer = [](bool parClic) {
        Partie p;
        p.f.Volet(3).Enabled = platform::True;
        p.jeu.premierVolet = 5;
        const int64_t debut = p.hl.now();
        const std::size_t from = p.hl.tones.size();
        if (parClic) {
            p.f.btcDes.Enabled = platform::True;
            p.cliquer(p.f.btcDes);
            p.traiter();
        } else {
            EXPECT_FALSE(p.f.btcDes.Enabled);
            p.jeu.btcDes_Click();
            p.traiter();  // the clock's tick that came due meanwhile, as after the click
        }
        Lancer l{{},
                 p.jeu.de1,
                 p.jeu.de2,
                 p.texte(),
                 p.f.btcDes.Enabled != 0,
                 p.f.btcSuivant.Enabled != 0,
                 p.jeu.premierVolet,
                 p.f.Vantelo.focused() == &p.f.Volet(3)};
        for (std::size_t i = from; i < p.hl.tones.size(); ++i)
            l.sons.push_back({p.hl.tones[i].startNs - debut, p.hl.tones[i].frequencyHz});
        return l;
    };
    const Lancer code = lancer(false), clic = lancer(true);
    ASSERT_GE(code.sons.size(), 20u);
    EXPECT_EQ(code.sons, clic.sons);
    EXPECT_EQ(code.de1 * 10 + code.de2, clic.de1 * 10 + clic.de2);
    EXPECT_EQ(code.ecran, clic.ecran);
    for (const Lancer* l : {&code, &clic}) {
        EXPECT_FALSE(l->des);
        EXPECT_TRUE(l->suivant);
        EXPECT_EQ(l->premier, 0);
        EXPECT_TRUE(l->focusSurVolet3);
    }
}

TEST(Lancer, EveryFrameReseedsFromTheTimeOfDay) {
    // The same roll again with the clock a tick further on after frame k, for every k: the
    // frames up to k are alike, and frame k + 1 already differs, being reseeded from another time.
    auto faces = [](std::size_t decalerApres) {
        Partie p;
        std::vector<int> vues;
        p.hl.aChaqueSon = [&](const platform::HeadlessBackend::Tone& t) {
            if (t.frequencyHz != 50) return;
            vues.push_back(p.jeu.de1 * 10 + p.jeu.de2);
            if (vues.size() == decalerApres) p.hl.advance(int64_t(kTick * 1e9));
        };
        p.jeu.btcDes_Click();
        return vues;
    };
    const auto tel = faces(0);
    ASSERT_GE(tel.size(), 10u);
    for (std::size_t k = 1; k < tel.size(); ++k) {
        const auto decale = faces(k);
        ASSERT_EQ(decale.size(), tel.size()) << "shifted after frame " << k;
        EXPECT_EQ(std::vector<int>(decale.begin(), decale.begin() + long(k)),
                  std::vector<int>(tel.begin(), tel.begin() + long(k)))
            << "shifted after frame " << k;
        EXPECT_NE(decale[k], tel[k]) << "shifted after frame " << k;
    }
}

}  // namespace
}  // namespace vantelo::test
