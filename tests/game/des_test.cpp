// The roll: frames, faces, clicks, slowing pauses and where the focus lands.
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
std::vector<Attente> waits(const std::vector<platform::Headless::Tone>& tones, std::size_t from, int64_t endNs) {
    std::vector<Attente> out;
    for (std::size_t i = from; i + 1 < tones.size(); i += 2)
        out.push_back({tones[i + 1].startNs, i + 2 < tones.size() ? tones[i + 2].startNs : endNs});
    return out;
}

TEST(Lancer, EachPauseEndsAtTheFirstTickPastItsBound) {
    for (int frames : {10, 19}) {
        Partie p;
        p.f.Volet(4).Enabled = platform::True;
        const std::size_t from = p.hl.tones.size();
        p.app.machine().scriptRandom(frames == 10 ? 0.0 : 0.95);
        p.jeu.btcDes_Click();
        ASSERT_EQ(p.jeu.nbImages, frames);
        ASSERT_EQ(p.hl.tones.size() - from, std::size_t(2 * frames));
        auto w = waits(p.hl.tones, from, p.hl.now());
        double nominal = 0;
        for (int k = 1; k <= frames; ++k) {
            const int image = k < frames ? k + 1 : 1;  // the load frame left the counter at 1
            const double bound = 0.4 / frames * image - 0.001;
            nominal += bound;
            EXPECT_EQ(w[k - 1].fin, finAttente(w[k - 1].debut, bound)) << frames << " frame " << k;
            EXPECT_GE(double(w[k - 1].fin - w[k - 1].debut) / 1e9, bound - kTick);
        }
        EXPECT_NEAR(nominal, frames == 10 ? 2.19 : 3.981, 1e-9);
        EXPECT_EQ(p.jeu.image, 1);
        EXPECT_EQ(p.jeu.premierVolet, 0);
        EXPECT_TRUE(p.f.btcSuivant.Enabled);
        EXPECT_FALSE(p.f.btcDes.Enabled);
        EXPECT_EQ(p.f.Vantelo.focused(), &p.f.Volet(4));
    }
}

TEST(Lancer, EveryFrameClicksDieOneThenDieTwo) {
    Partie p;
    const std::size_t from = p.hl.tones.size();
    p.jeu.btcDes_Click();
    ASSERT_GE(p.hl.tones.size() - from, 20u);
    for (std::size_t i = from; i < p.hl.tones.size(); ++i) {
        EXPECT_EQ(p.hl.tones[i].frequencyHz, (i - from) % 2 == 0 ? 55 : 50);
        EXPECT_NEAR(double(p.hl.tones[i].durationNs), 0.1 * kTick * 1e9, 1.0);
    }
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
    const std::vector<int16_t> pips[7] = {{}, {4}, {1, 7}, {1, 4, 7}, {1, 2, 6, 7}, {1, 2, 4, 6, 7}, {1, 2, 3, 5, 6, 7}};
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
                EXPECT_EQ(p.cell(inside.x + 1 + dx[k], inside.y + 1 + dy[k]).ch, on ? '*' : ' ');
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

TEST(Lancer, FromCodeWhileTheButtonIsDisabledRollsAlike) {
    Partie p;
    ASSERT_FALSE(p.f.btcDes.Enabled);
    const auto before = p.hl.tones.size();
    p.jeu.btcDes_Click();
    EXPECT_GE(p.hl.tones.size() - before, 20u);
    EXPECT_GE(p.jeu.de1, 1);
    EXPECT_LE(p.jeu.de1, 6);
}

}  // namespace
}  // namespace vantelo::test
