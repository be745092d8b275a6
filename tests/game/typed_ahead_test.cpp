// Input typed ahead during a roll counts as the keyboard counts it: the table of
// typed_ahead.txt, which the terminal's and the page's tests play too.
#include <gtest/gtest.h>

#include <string>

#include "partie.h"
#include "typed_ahead_table.h"

namespace vantelo::test {
namespace {

using platform::InputEvent;
using platform::MouseEvent;

constexpr int64_t kMs = 1'000'000;

const platform::Control& controle(const Fenetre& f, const typed_ahead::Name& n) {
    return f.Vantelo.get(n.name, int16_t(n.index));
}

// Index 0 stands for a control outside any array, so only a non-zero one is shown, as in
// "Volet[3]". Null gives "nothing", which lets a comparison fail with a readable name.
std::string nomDe(const platform::Control* c) {
    if (!c) return "nothing";
    return c->Index ? c->name + "[" + std::to_string(c->Index) + "]" : c->name;
}

// Queues one table entry `times` times, every repeat stamped with the same instant `a`. A failed
// ASSERT leaves only this function, so the caller has to check for fatal failures itself.
void taper(Partie& p, const typed_ahead::Input& e, int64_t a) {
    for (int i = 0; i < e.times; ++i) {
        if (e.kind == "key") {
            ASSERT_EQ(e.target.name, "Tab");
            p.hl.typeAt(a, platform::Key::Tab);
            continue;
        }
        MouseEvent m;
        Partie::centre(controle(p.f, e.target), m.x, m.y);
        m.action = e.kind == "wheel" ? MouseEvent::Action::WheelDown : MouseEvent::Action::Press;
        p.hl.typeAt(a, InputEvent::of(m));
        // A wheel turn is a single event; a click still needs its release, at the same cell.
        if (e.kind == "wheel") continue;
        ASSERT_EQ(e.kind, "click");
        m.action = MouseEvent::Action::Release;
        p.hl.typeAt(a, InputEvent::of(m));
    }
}

class PendantLeLancer : public ::testing::TestWithParam<typed_ahead::Case> {};

TEST_P(PendantLeLancer, LeFocusEnsuite) {
    const typed_ahead::Case& c = GetParam();
    Partie p;
    p.prochainLancer(3, 4);
    p.hl.key(platform::Key::Enter);  // "Commencer"
    // Read before the event loop runs: Enter is only queued so far, and the inputs fall 100 ms of
    // virtual time after it.
    const int64_t debut = p.hl.now();
    for (const auto& e : c.inputs) ASSERT_NO_FATAL_FAILURE(taper(p, e, debut + 100 * kMs));
    p.laisserPasser(10);
    EXPECT_EQ(nomDe(p.f.Vantelo.focused()), nomDe(&controle(p.f, c.focus)));
}

// Test names come from each sentence, and googletest requires them to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Table, PendantLeLancer,
                         ::testing::ValuesIn(typed_ahead::read(std::string(VANTELO_TEST_DATA) + "/typed_ahead.txt")),
                         [](const auto& p) { return typed_ahead::testName(p.param.sentence); });

}  // namespace
}  // namespace vantelo::test
