// The window as the user first sees it, and how keys, clicks and boxes move around it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "partie.h"
#include "platform/forms/render.h"

namespace vantelo::test {
namespace {

using platform::Key;

std::string picture(const Partie& p) {
    std::ostringstream out;
    out << p.texte() << "\n";
    char hex[3];
    for (int y = 0; y < platform::kScreenHeight; ++y) {
        for (int x = 0; x < platform::kScreenWidth; ++x) {
            std::snprintf(hex, sizeof hex, "%02X", p.cellule(x, y).attr);
            out << hex;
        }
        out << "\n";
    }
    return out.str();
}

// Where the window and each of its controls stand on the screen in the first picture: what
// the tests that read the screen as a player does (tests/e2e, tests/web, the benchmarks) know
// of the board.
std::string board(const Partie& p) {
    std::ostringstream out;
    out << "# name index x y width height: the screen cells of VANTELO's window and controls\n";
    const auto line = [&](const std::string& name, int index, platform::Rect r) {
        out << name << " " << index << " " << r.x << " " << r.y << " " << r.w << " " << r.h << "\n";
    };
    const platform::Form& f = p.f.Vantelo;
    line(f.name, 0, f.screenRect());
    line("controlBox", 0, platform::controlBoxRect(f));
    for (const auto& c : f.controls())
        if (c->kind != platform::Kind::Timer) line(c->name, c->Index, c->screenRect());
    return out.str();
}

// The fixtures follow the window's table: VANTELO_UPDATE_GOLDEN=1 writes them anew.
void expectFixture(const std::string& name, const std::string& got) {
    const std::string path = std::string(VANTELO_TEST_DATA) + "/golden/" + name;
    if (std::getenv("VANTELO_UPDATE_GOLDEN")) std::ofstream(path) << got;
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << name << " is not the window's: VANTELO_UPDATE_GOLDEN=1 ctest -R PremiereImage";
}

TEST(PremiereImage, MatchesTheGoldenFixture) {
    Partie p;
    expectFixture("first_picture.txt", picture(p));
    expectFixture("board.txt", board(p));
}

TEST(PremiereImage, ComesOnlyAfterTheLoadHandler) {
    Partie p(false);
    // Built but not loaded: the stored faces and board.
    EXPECT_EQ(p.hl.presents(), 0);
    EXPECT_TRUE(p.f.d1nbr(1).Visible && p.f.d1nbr(2).Visible && !p.f.d1nbr(3).Visible && p.f.d1nbr(4).Visible &&
                !p.f.d1nbr(5).Visible && p.f.d1nbr(6).Visible && p.f.d1nbr(7).Visible);
    for (int16_t k = 1; k <= 7; ++k) EXPECT_EQ(p.f.d2nbr(k).Visible != 0, k == 4);
    for (int16_t k = 1; k <= 9; ++k) EXPECT_FALSE(p.f.Volet(k).Enabled);
    EXPECT_TRUE(p.f.cdoJ(1).Value);
    EXPECT_EQ(p.f.etiDteHre.Caption, "");

    p.prog.demarrer();
    // One picture, already with the date line and the load frame's two clicks.
    EXPECT_EQ(p.hl.presents(), 1);
    EXPECT_NE(p.ligne(22).find("Mardi 22 Décembre 2026  14:03:27"), std::string::npos) << p.ligne(22);
    ASSERT_EQ(p.hl.tones.size(), 2u);
    EXPECT_EQ(p.hl.tones[0].frequencyHz, 55);
    EXPECT_EQ(p.hl.tones[1].frequencyHz, 50);
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcSuivant);
}

std::vector<std::string> tabCycle(Partie& p, Key k, int steps) {
    std::vector<std::string> names;
    for (int i = 0; i < steps; ++i) {
        p.hl.key(k);
        p.traiter();
        auto* c = p.f.Vantelo.focused();
        names.push_back(c->name + (c->Index ? std::to_string(c->Index) : ""));
    }
    return names;
}

TEST(Focus, TabFollowsTheTabIndexOrderOverEveryControlThatCanTakeIt) {
    Partie p;
    for (auto& c : p.f.Vantelo.controls()) c->Enabled = platform::True;
    const std::vector<std::string> cycle = {"btcDes", "btcQuitter", "btcRegle", "btcApropos", "Volet1", "Volet2",
                                            "Volet3", "Volet4",     "Volet5",   "Volet6",     "Volet7", "Volet8",
                                            "Volet9", "btcAnnuler", "cdoJ1",    "btcSuivant"};
    EXPECT_EQ(tabCycle(p, Key::Tab, 16), cycle);
    std::vector<std::string> back(cycle.rbegin() + 1, cycle.rend());
    back.push_back("btcSuivant");
    EXPECT_EQ(tabCycle(p, Key::BackTab, 16), back);
}

TEST(Focus, TabSkipsDisabledAndHiddenControls) {
    Partie p;
    EXPECT_EQ(tabCycle(p, Key::Tab, 5),
              (std::vector<std::string>{"btcQuitter", "btcRegle", "btcApropos", "cdoJ1", "btcSuivant"}));
}

TEST(Focus, ArrowsMoveAmongTheOptionButtonsAndSelect) {
    Partie p;
    p.hl.key(Key::BackTab);  // cdoJ(1)
    EXPECT_EQ(tabCycle(p, Key::Right, 5), (std::vector<std::string>{"cdoJ2", "cdoJ3", "cdoJ4", "cdoJ1", "cdoJ2"}));
    EXPECT_TRUE(p.f.cdoJ(2).Value);
    EXPECT_EQ(tabCycle(p, Key::Up, 2), (std::vector<std::string>{"cdoJ1", "cdoJ4"}));
    EXPECT_EQ(tabCycle(p, Key::Down, 1), (std::vector<std::string>{"cdoJ1"}));
    EXPECT_EQ(tabCycle(p, Key::Left, 1), (std::vector<std::string>{"cdoJ4"}));
    int selected = 0;
    for (int16_t k = 1; k <= 4; ++k) selected += p.f.cdoJ(k).Value ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(p.f.cdoJ(4).Value);
    // Arrows do nothing on a command button.
    p.hl.key(Key::Tab);
    EXPECT_EQ(tabCycle(p, Key::Right, 1), (std::vector<std::string>{"btcSuivant"}));
}

// Counts the clock's Timer events, which still run their handler.
void compterTimers(Partie& p, int& timers) {
    auto tick = p.f.MinDteHre.onTimer;
    p.f.MinDteHre.onTimer = [&timers, tick](platform::Control& c) {
        ++timers;
        tick(c);
    };
}

// Records the titles of the message boxes shown and closes each with Enter.
struct Boites {
    std::vector<std::string> vues;
    explicit Boites(Partie& p) {
        p.hl.onStarved = [this](platform::HeadlessBackend& h) {
            auto b = platform::test::readMessageBox(h.screen());
            vues.push_back(b ? b->title : "(no box on the screen)");
            h.key(Key::Enter);
        };
    }
};

TEST(Touches, AccessKeysFocusAndClickInEitherCase) {
    Partie p;
    Boites boites(p);
    p.hl.alt('R');
    p.traiter();
    ASSERT_EQ(boites.vues.size(), 1u);
    EXPECT_EQ(boites.vues[0], "Règle du jeu");
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcRegle);
    p.hl.alt('p');
    p.traiter();
    EXPECT_EQ(boites.vues.size(), 3u);
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcApropos);
    // Disabled controls do not answer their keys.
    p.hl.alt('d');
    p.hl.alt('1');
    p.hl.alt('a');
    p.traiter();
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcApropos);
    EXPECT_FALSE(p.finie());
    p.hl.alt('c');
    p.traiter();
    EXPECT_EQ(p.jeu.partieEnCours, 1);
    EXPECT_EQ(p.f.btcSuivant.Caption, "&Suivant");
    p.hl.alt('q');
    p.traiter();
    EXPECT_EQ(p.statut, 0);
}

TEST(Touches, EnterClicksTheDefaultButtonUnlessAButtonHasTheFocus) {
    Partie p;
    Boites boites(p);
    p.hl.key(Key::BackTab);  // an option button: Enter is the default button's
    p.hl.key(Key::Right);    // "2 joueurs"
    p.hl.key(Key::Enter);
    p.traiter();
    EXPECT_EQ(p.jeu.partieEnCours, 1);
    EXPECT_EQ(p.jeu.nbJoueurs, 2);
    EXPECT_EQ(p.jeu.contreOrdi, 0);
    // A focused command button takes Enter itself.
    p.f.btcRegle.SetFocus();
    p.hl.key(Key::Enter);
    p.traiter();
    EXPECT_EQ(boites.vues.size(), 1u);
}

TEST(Touches, EscapeAndTheQuitButtonEndTheProgramWithStatusZero) {
    for (int way = 0; way < 3; ++way) {
        Partie p;
        if (way == 0) p.hl.key(Key::Escape);
        if (way == 1) p.cliquer(p.f.btcQuitter);
        if (way == 2) p.hl.alt('Q');
        p.traiter();
        EXPECT_EQ(p.statut, 0) << way;
    }
}

TEST(Touches, SpaceClicksTheFocusedButton) {
    Partie p;
    p.hl.type(" ");  // "&Commencer" has the focus
    p.traiter();
    EXPECT_EQ(p.jeu.partieEnCours, 1);
}

TEST(Souris, AClickNeedsPressAndReleaseOnTheSameEnabledControl) {
    Partie p;
    int x, y;
    Partie::centre(p.f.btcQuitter, x, y);
    platform::MouseEvent m;
    m.x = x;
    m.y = y;
    m.action = platform::MouseEvent::Action::Press;
    p.hl.push(platform::InputEvent::of(m));
    m.x = x + 20;
    m.action = platform::MouseEvent::Action::Release;
    p.hl.push(platform::InputEvent::of(m));
    p.cliquer(p.f.Volet(3));  // closed shutter: disabled
    p.cliquer(p.f.cdoJ(3));
    p.traiter();
    EXPECT_FALSE(p.finie());
    EXPECT_TRUE(p.f.cdoJ(3).Value);
    EXPECT_FALSE(p.f.cdoJ(1).Value);
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.cdoJ(3));
    // Cells outside every control, and the right button, do nothing.
    p.hl.click(0, 0);
    m = {};
    m.button = 2;
    Partie::centre(p.f.btcQuitter, m.x, m.y);
    p.hl.push(platform::InputEvent::of(m));
    m.action = platform::MouseEvent::Action::Release;
    p.hl.push(platform::InputEvent::of(m));
    p.traiter();
    EXPECT_FALSE(p.finie());
    p.cliquer(p.f.btcQuitter);
    p.traiter();
    EXPECT_EQ(p.statut, 0);
}

TEST(Souris, AReadersFocusMovesTheFocusAndPressesNothing) {
    Partie p;
    auto focusOn = [&](const Control& c) {
        platform::MouseEvent m;
        Partie::centre(c, m.x, m.y);
        m.action = platform::MouseEvent::Action::Focus;
        p.hl.push(platform::InputEvent::of(m));
        p.traiter();
    };
    focusOn(p.f.btcQuitter);
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcQuitter);
    EXPECT_FALSE(p.finie());
    focusOn(p.f.Volet(3));  // disabled: the focus stays
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcQuitter);
    focusOn(p.f.cdoJ(3));  // an option takes the focus, not the choice
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.cdoJ(3));
    EXPECT_TRUE(p.f.cdoJ(1).Value);
    p.hl.key(Key::Enter);  // Enter presses what has the focus, or the default button
    p.traiter();
    EXPECT_EQ(p.jeu.partieEnCours, 1);
}

TEST(MenuSysteme, FermerClosesTheWindowAndEndsTheProgram) {
    struct Way {
        const char* name;
        void (*script)(Partie&);
    };
    const Way ways[] = {
        {"click box, click Fermer", [](Partie& p) { p.hl.click(10, 1), p.hl.click(12, 3); }},
        {"Alt+Space, Enter", [](Partie& p) { p.hl.alt(' '), p.hl.key(Key::Enter); }},
        {"Alt+Space, F", [](Partie& p) { p.hl.alt(' '), p.hl.type("f"); }},
        {"Alt+F4", [](Partie& p) { p.hl.key(Key::F4, true); }},
    };
    for (const Way& w : ways) {
        Partie p;
        p.hl.key(Key::Enter);  // in a game too
        w.script(p);
        p.traiter();
        EXPECT_FALSE(p.f.Vantelo.loaded) << w.name;
        EXPECT_FALSE(p.finie()) << w.name;  // the loop just stops; the program then exits 0
    }
}

TEST(MenuSysteme, EscapeOrAClickElsewhereLeavesItOpenWindow) {
    Partie p;
    p.hl.alt(' ');
    p.traiter();
    EXPECT_NE(p.ligne(3).find("Fermer"), std::string::npos);
    p.hl.key(Key::Escape);  // closes the menu, not the program
    p.traiter();
    EXPECT_EQ(p.ligne(3).find("Fermer"), std::string::npos);
    EXPECT_FALSE(p.finie());
    p.hl.click(10, 1);
    p.hl.click(40, 12);
    p.traiter();
    EXPECT_TRUE(p.f.Vantelo.loaded);
    EXPECT_EQ(p.ligne(3).find("Fermer"), std::string::npos);
}

TEST(BoiteModale, DiscardsTheWindowsEventsAndTimerWhileOpen) {
    Partie p;
    int timers = 0;
    compterTimers(p, timers);
    bool first = true;
    p.hl.onStarved = [&](platform::HeadlessBackend& h) {
        if (!first) return;
        first = false;
        h.advance(5'000'000'000);  // five seconds with the box open
        h.key(Key::Tab);
        h.click(p.f.btcQuitter.screenRect().x + 2, p.f.btcQuitter.screenRect().y + 1);
        h.key(Key::Escape);  // closes the box
    };
    p.hl.alt('r');
    p.traiter();
    EXPECT_FALSE(p.finie());
    EXPECT_EQ(p.f.Vantelo.focused(), &p.f.btcRegle);
    EXPECT_EQ(timers, 0);
    p.laisserPasser(1.0);
    EXPECT_EQ(timers, 1);
}

TEST(BoucleEvenements, KeysTypedDuringAHandlerWaitAndTimerPeriodsCoalesce) {
    Partie p;
    int timers = 0;
    compterTimers(p, timers);
    p.hl.key(Key::Right);  // nothing: the focus is on a command button
    p.f.cdoJ(2).Value = platform::True;
    p.f.cdoJ(1).Value = platform::False;
    p.prochainLancer(2, 3);
    const int64_t before = p.hl.now();
    p.hl.key(Key::Enter);  // starts the game and rolls: about three seconds
    p.hl.type("5");        // typed during the roll
    p.hl.key(Key::Escape);
    p.traiter();
    EXPECT_GT(p.hl.now() - before, 2'000'000'000);
    EXPECT_EQ(timers, 1);                // the periods that passed during the roll give one event
    EXPECT_FALSE(p.f.Volet(5).Enabled);  // the 5 came after the roll
    EXPECT_EQ(p.statut, 0);              // and Esc after it
}

TEST(BoucleEvenements, CtrlCEndsTheProgramInTheMiddleOfARoll) {
    Partie p;
    p.hl.breakAt(p.hl.now() + 1'000'000'000);
    p.hl.key(Key::Enter);
    p.traiter();
    EXPECT_EQ(p.statut, 130);
    EXPECT_GT(p.jeu.image, 1);  // the roll stopped between its frames
    for (int16_t k = 1; k <= 9; ++k) EXPECT_NE(p.f.Vantelo.focused(), &p.f.Volet(k));
}

}  // namespace
}  // namespace vantelo::test
