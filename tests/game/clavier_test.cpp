// Keys typed ahead while the dice roll: the keyboard buffer keeps 15 of them, drops the
// rest with the short beep, and the game answers the next key as soon as it is free.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "partie.h"

namespace vantelo::test {
namespace {

using platform::Key;
using platform::KeyBuffer;

constexpr int64_t kMs = 1'000'000;

struct Frappe {
    const char* nom;
    // Typed from `debut`, when "Commencer" starts the roll (2.2 s for 10 frames) ...
    std::function<void(platform::HeadlessBackend&, int64_t debut)> taper;
    // ... the same as these keys typed at once during it.
    Key touche;
};
void PrintTo(const Frappe& f, std::ostream* os) { *os << f.nom; }

// A game started and rolled for 3 and 4; what `taper` typed; then Alt+R at 3 s, once the
// roll is over.
struct Deroulement {
    std::string ecran;
    int16_t premierVolet;
    int bips = 0;
    int64_t regleA = -1;  // when the rules box opened, from the start
};

Deroulement derouler(const std::function<void(platform::HeadlessBackend&, int64_t)>& taper) {
    Partie p;
    Deroulement d;
    p.noterBoites();
    p.pendantBoite = [&] {
        if (d.regleA < 0) d.regleA = p.hl.now();
    };
    p.prochainLancer(3, 4);
    const int64_t debut = p.hl.now();
    p.hl.key(Key::Enter);  // "Commencer"
    taper(p.hl, debut);
    p.hl.typeAt(debut + 3000 * kMs, [] {
        platform::KeyEvent k;
        k.key = Key::Char;
        k.ch = 'r';
        k.alt = true;
        return platform::InputEvent::of(k);
    }());
    p.laisserPasser(40);
    d.ecran = p.texte();
    d.premierVolet = p.jeu.premierVolet;
    for (const auto& t : p.hl.tones) d.bips += t.frequencyHz == KeyBuffer::kBeepHz;
    if (d.regleA >= 0) d.regleA -= debut;
    return d;
}

class ClavierPendantLeLancer : public ::testing::TestWithParam<Frappe> {};

TEST_P(ClavierPendantLeLancer, QuinzeGardeesLeResteBipe) {
    const Frappe& f = GetParam();
    const Deroulement tape = derouler(f.taper);
    const Deroulement quinze = derouler([&](platform::HeadlessBackend& h, int64_t debut) {
        for (int i = 0; i < 15; ++i) h.typeAt(debut + 100 * kMs, f.touche);
    });
    EXPECT_EQ(tape.ecran, quinze.ecran);
    EXPECT_EQ(tape.premierVolet, quinze.premierVolet);
    EXPECT_GT(tape.bips, 0);
    EXPECT_EQ(quinze.bips, 0);
    // The key typed after them waits for the handlers of those 15 alone.
    EXPECT_GE(tape.regleA, 3000 * kMs);
    EXPECT_EQ(tape.regleA, quinze.regleA);
}

INSTANTIATE_TEST_SUITE_P(Frappes, ClavierPendantLeLancer,
                         ::testing::Values(Frappe{"MilleTabulations",
                                                  [](platform::HeadlessBackend& h, int64_t debut) {
                                                      for (int i = 0; i < 1000; ++i)
                                                          h.typeAt(debut + 100 * kMs, Key::Tab);
                                                  },
                                                  Key::Tab},
                                           // Held down for 1.5 s, 30 times a second.
                                           Frappe{"EntreeMaintenue",
                                                  [](platform::HeadlessBackend& h, int64_t debut) {
                                                      for (int i = 0; i < 45; ++i)
                                                          h.typeAt(debut + (100 + 33 * i) * kMs, Key::Enter);
                                                  },
                                                  Key::Enter}),
                         [](const auto& p) { return std::string(p.param.nom); });

}  // namespace
}  // namespace vantelo::test
