// Input typed ahead during a roll counts as the keyboard counts it: the table of
// typed_ahead.txt, which the page's test plays too.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "partie.h"

namespace vantelo::test {
namespace {

using platform::InputEvent;
using platform::MouseEvent;

constexpr int64_t kMs = 1'000'000;

struct Saisie {
    std::string nom;
    std::vector<std::string> entrees;  // "click DE1 x8"
    std::string focus;                 // "Volet[2]"
};
void PrintTo(const Saisie& s, std::ostream* os) { *os << s.nom; }

std::string sansBlancs(const std::string& s) {
    const auto a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::string> decouper(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);) out.push_back(sansBlancs(part));
    return out;
}

std::vector<Saisie> table() {
    std::ifstream in(std::string(VANTELO_TEST_DATA) + "/typed_ahead.txt");
    std::vector<Saisie> cas;
    for (std::string ligne; std::getline(in, ligne);) {
        if (ligne.empty() || ligne[0] == '#') continue;
        const auto champs = decouper(ligne, '|');
        if (champs.size() == 3) cas.push_back({champs[0], decouper(champs[1], ','), champs[2]});
    }
    return cas;
}

// "Volet[2]" as the control it names.
const platform::Control& controle(const Fenetre& f, const std::string& nom) {
    const auto crochet = nom.find('[');
    if (crochet == std::string::npos) return f.Vantelo.get(nom);
    return f.Vantelo.get(nom.substr(0, crochet), int16_t(std::stoi(nom.substr(crochet + 1))));
}

std::string nomDe(const platform::Control* c) {
    if (!c) return "nothing";
    return c->Index ? c->name + "[" + std::to_string(c->Index) + "]" : c->name;
}

void taper(Partie& p, const std::string& entree, int64_t a) {
    std::stringstream in(entree);
    std::string genre, cible, fois;
    in >> genre >> cible >> fois;
    const int n = fois.empty() ? 1 : std::stoi(fois.substr(1));
    for (int i = 0; i < n; ++i) {
        if (genre == "key") {
            ASSERT_EQ(cible, "Tab");
            p.hl.typeAt(a, platform::Key::Tab);
            continue;
        }
        MouseEvent m;
        Partie::centre(controle(p.f, cible), m.x, m.y);
        m.action = genre == "wheel" ? MouseEvent::Action::WheelDown : MouseEvent::Action::Press;
        p.hl.typeAt(a, InputEvent::of(m));
        if (genre == "wheel") continue;
        ASSERT_EQ(genre, "click");
        m.action = MouseEvent::Action::Release;
        p.hl.typeAt(a, InputEvent::of(m));
    }
}

class PendantLeLancer : public ::testing::TestWithParam<Saisie> {};

TEST_P(PendantLeLancer, LeFocusEnsuite) {
    const Saisie& s = GetParam();
    Partie p;
    p.prochainLancer(3, 4);
    p.hl.key(platform::Key::Enter);  // "Commencer"
    const int64_t debut = p.hl.now();
    for (const std::string& e : s.entrees) taper(p, e, debut + 100 * kMs);
    p.laisserPasser(10);
    EXPECT_EQ(nomDe(p.f.Vantelo.focused()), s.focus);
}

std::string nomDeTest(const std::string& phrase) {
    std::string out;
    bool debutDeMot = true;
    for (char c : phrase) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            debutDeMot = true;
            continue;
        }
        out += debutDeMot ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        debutDeMot = false;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, PendantLeLancer, ::testing::ValuesIn(table()),
                         [](const auto& p) { return nomDeTest(p.param.nom); });

}  // namespace
}  // namespace vantelo::test
