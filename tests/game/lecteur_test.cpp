// What a screen reader gets: the window described beside each picture, and the sentences
// that tell what happens, as a player who does not see the screen would follow the game.
#include <gtest/gtest.h>

#include <map>

#include "description_text.h"
#include "regles.h"

namespace vantelo::test {
namespace {

using platform::Description;
using platform::Key;
using platform::test::nodeLine;
using platform::test::nodeLines;

// A game with a listening backend, so that each picture brings a description and each event a
// sentence. It adds access to the latest description and a reading position in the sentences.
struct Ecoute : Partie {
    // The load frame's faces fixed, so that the first picture's dice are known.
    explicit Ecoute(int d1 = 5, int d2 = 3) : Partie(false) {
        // Listening has to be on before the program starts, or the first picture would have no
        // description.
        hl.listen(true);
        // Each face is turned into a random number just inside its sixth of the range. Face 5
        // gives 4/6 + 0.01, about 0.677, and six times that is 4.06, safely past the boundary with
        // face 4.
        app.machine().scriptRandom({(d1 - 1) / 6.0 + 0.01, (d2 - 1) / 6.0 + 0.01});
        prog.demarrer();
    }
    // Dereferenced without a check, which holds because the constructor has already drawn a
    // picture. A test that needs an earlier picture later on has to copy the description.
    const Description& d() const { return *hl.description; }
    // Each node's line by its id.
    std::map<std::string, std::string> parId() const {
        // Looking up an id that is not there with [] gives an empty line, so a missing control
        // fails the comparison. Absence itself is tested with count.
        std::map<std::string, std::string> m;
        for (std::size_t i = 0; i < d().nodes.size(); ++i) m[d().nodes[i].id] = nodeLine(d(), i);
        return m;
    }
    // The sentences said since the last call, as UTF-8.
    std::vector<std::string> dites() {
        std::vector<std::string> s;
        // The position moves on as sentences are copied, so each one is returned once, and a call
        // with nothing new gives an empty list.
        for (; lues < hl.sentences.size(); ++lues) s.push_back(platform::toUtf8(hl.sentences[lues].text));
        return s;
    }
    // Index of the first sentence not yet returned by dites.
    std::size_t lues = 0;
};

// The reader's cursor stands on the focused control's access letter, as drawn.
void curseurSurLaLettre(const Ecoute& p) {
    // These assertions leave only this helper, not the test that called it. They guard the use of
    // the cursor and of the focus index below.
    ASSERT_TRUE(p.d().cursor);
    ASSERT_GE(p.d().focus, 0);
    const Description::Node& n = p.d().nodes[std::size_t(p.d().focus)];
    const uint8_t drawn = p.cellule(p.d().cursor->x, p.d().cursor->y).ch;
    // A control without an access key, such as the option "2 joueurs", has the cursor on the first
    // character of its name.
    const uint8_t want = n.accessKey ? n.accessKey : uint8_t(n.name[0]);
    // Case is ignored because the access key and the drawn letter may differ in it: the S of
    // "Suivant" answers to Alt+s.
    EXPECT_EQ(std::tolower(drawn), std::tolower(want)) << n.id;
    EXPECT_TRUE(n.rect.contains(p.d().cursor->x, p.d().cursor->y)) << n.id;
}

TEST(Lecteur, FirstPictureDescribesTheWindowAndEveryVisibleControl) {
    Ecoute p;
    // clang-format off
    const std::vector<std::string> attendu = {
        R"(Window Vantelo "VANTELO" 8,1 63x24)",
        R"(Button btcRegle "Règle" Alt+r 12,4 12x3 in Vantelo)",
        R"(Button btcApropos "A propos" Alt+p 55,4 12x3 in Vantelo)",
        R"(Frame DE1 "Dé 1 : 5" 25,3 11x5 in Vantelo)",
        R"(Frame DE2 "Dé 2 : 3" 43,3 11x5 in Vantelo)",
        R"(Frame Choix "Volets" 12,10 55x5 in Vantelo)",
        R"(Button Volet(1) "Volet 1, fermé" Alt+1 disabled 13,11 5x3 in Choix)",
        R"(Button Volet(2) "Volet 2, fermé" Alt+2 disabled 19,11 5x3 in Choix)",
        R"(Button Volet(3) "Volet 3, fermé" Alt+3 disabled 25,11 5x3 in Choix)",
        R"(Button Volet(4) "Volet 4, fermé" Alt+4 disabled 31,11 5x3 in Choix)",
        R"(Button Volet(5) "Volet 5, fermé" Alt+5 disabled 37,11 5x3 in Choix)",
        R"(Button Volet(6) "Volet 6, fermé" Alt+6 disabled 43,11 5x3 in Choix)",
        R"(Button Volet(7) "Volet 7, fermé" Alt+7 disabled 49,11 5x3 in Choix)",
        R"(Button Volet(8) "Volet 8, fermé" Alt+8 disabled 55,11 5x3 in Choix)",
        R"(Button Volet(9) "Volet 9, fermé" Alt+9 disabled 61,11 5x3 in Choix)",
        R"(Button btcAnnuler "Annuler" Alt+a disabled 12,15 55x1 in Vantelo)",
        R"(Option cdoJ(1) "VS ordi" selected 12,17 13x1 in Vantelo)",
        R"(Option cdoJ(2) "2 joueurs" 26,17 13x1 in Vantelo)",
        R"(Option cdoJ(3) "3 joueurs" 40,17 13x1 in Vantelo)",
        R"(Option cdoJ(4) "4 joueurs" 54,17 13x1 in Vantelo)",
        R"(Button btcQuitter "Quitter" Alt+q 12,19 13x3 in Vantelo)",
        R"(Button btcSuivant "Commencer" Alt+c focused 26,19 13x3 in Vantelo)",
        R"(Button btcDes "Dés" Alt+d disabled 40,19 9x3 in Vantelo)",
        R"(Frame cdtTemps "Temps écoulé : 0 min 00 s" 53,21 16x3 in Vantelo)",
        R"(Label etiDteHre "Date et heure : Mardi 22 Décembre 2026, 14:03:27" 12,22 41x1 in Vantelo)",
    };
    // clang-format on
    EXPECT_EQ(nodeLines(p.d()), attendu);
    // -1 means that neither a message box nor a menu is open.
    EXPECT_EQ(p.d().modal, -1);
    EXPECT_EQ(p.d().nodes[std::size_t(p.d().focus)].id, "btcSuivant");
    // Checked after each change of focus in these tests, since the description and the drawn
    // cursor could drift apart.
    curseurSurLaLettre(p);
    // One description with each picture, nothing said yet.
    EXPECT_EQ(p.hl.descriptions, p.hl.presents());
    EXPECT_TRUE(p.dites().empty());

    // Tab and an arrow move the focus; the description follows.
    p.cliquer(p.f.cdoJ(1));
    // In a group of options the arrow moves the selection together with the focus, so one key
    // changes the lines of two nodes.
    p.hl.key(Key::Right);
    p.traiter();
    EXPECT_EQ(p.parId()["cdoJ(2)"], R"(Option cdoJ(2) "2 joueurs" selected focused 26,17 13x1 in Vantelo)");
    EXPECT_EQ(p.parId()["cdoJ(1)"], R"(Option cdoJ(1) "VS ordi" 12,17 13x1 in Vantelo)");
    curseurSurLaLettre(p);
}

TEST(Lecteur, APendingFirstShutterAndTheBoardOfAGame) {
    Ecoute p;
    commencer(p, Deux, 3, 4);
    // With 3 and 4 on the dice, 5 alone is not the total, so it closes provisionally and waits for
    // a second shutter.
    saisir(p, "5");
    p.traiter();
    auto n = p.parId();
    EXPECT_EQ(n["Volet(5)"],
              R"(Button Volet(5) "Volet 5, fermé, en attente du second volet" Alt+5 disabled 37,11 5x3 in Choix)");
    // Shutter 5 is disabled once closed, and the focus is on shutter 1, still open.
    EXPECT_EQ(n["Volet(1)"], R"(Button Volet(1) "Volet 1, ouvert" Alt+1 focused 13,11 5x3 in Choix)");
    EXPECT_EQ(n["btcAnnuler"], R"(Button btcAnnuler "Annuler" Alt+a 12,15 55x1 in Vantelo)");
    // The turn cannot end while a pair is half made. Undo is enabled for the same time.
    EXPECT_EQ(n["btcSuivant"], R"(Button btcSuivant "Suivant" Alt+s disabled 26,19 13x3 in Vantelo)");
    EXPECT_EQ(n["DE1"], R"(Frame DE1 "Dé 1 : 3" 25,3 11x5 in Vantelo)");
    EXPECT_EQ(n["DE2"], R"(Frame DE2 "Dé 2 : 4" 43,3 11x5 in Vantelo)");
    EXPECT_EQ(n["etiScore(1)"], R"(Label etiScore(1) "Joueur 1 : 0" 21,17 4x1 in Vantelo)");
    EXPECT_EQ(n["etiScore(2)"], R"(Label etiScore(2) "Joueur 2 : 0" 35,17 4x1 in Vantelo)");
    EXPECT_EQ(n["etiNumJoueur"], R"(Label etiNumJoueur "Au tour du joueur 1" 63,20 1x1 in Vantelo)");
    // Hidden controls, pips and the labels that another one's name tells are left out.
    for (const char* absent : {"cdoJ(1)", "etiScore(3)", "etiJoueur(1)", "d1nbr(4)", "etiJoueurNum", "etiTempsS"})
        EXPECT_EQ(n.count(absent), 0u) << absent;
    curseurSurLaLettre(p);

    // Taken back: open again, under its plain name.
    saisir(p, "x");
    p.traiter();
    EXPECT_EQ(p.parId()["Volet(5)"], R"(Button Volet(5) "Volet 5, ouvert" Alt+5 37,11 5x3 in Choix)");
    // Completed by its partner, it no longer waits.
    saisir(p, "c5 c2");
    p.traiter();
    EXPECT_EQ(p.parId()["Volet(5)"], R"(Button Volet(5) "Volet 5, fermé" Alt+5 disabled 37,11 5x3 in Choix)");
}

TEST(Lecteur, AMessageBoxIsADialogWithTheFocusOnItsOk) {
    Ecoute p;
    std::optional<Description> pendant;
    // Handling Alt+R does not return while the box is open, so the box has to be looked at from
    // inside. This runs when the input has run dry, and the Enter it sends closes the box.
    p.hl.onStarved = [&](platform::HeadlessBackend& h) {
        // A copy, because after the box closes d() describes the plain window again.
        pendant = p.d();
        curseurSurLaLettre(p);
        h.key(Key::Enter);
    };
    p.hl.alt('r');
    p.traiter();
    // Fails if the box never waited for input, and guards the dereference below.
    ASSERT_TRUE(pendant);
    const Description& d = *pendant;
    ASSERT_GE(d.modal, 0);
    const Description::Node& boite = d.nodes[std::size_t(d.modal)];
    EXPECT_EQ(boite.role, Description::Role::Dialog);
    EXPECT_EQ(boite.id, "MsgBox");
    EXPECT_EQ(platform::toUtf8(boite.name), "Règle du jeu");
    // Cut before the conversion, while each accented letter is still one byte: 40 characters here
    // become 42 bytes in UTF-8, and cutting afterwards could split a letter.
    EXPECT_EQ(platform::toUtf8(boite.text.substr(0, 40)), "    Ce jeu consiste à additionner le rés");
    EXPECT_EQ(nodeLine(d, std::size_t(d.focus)), R"(Button MsgBox.OK "OK" Alt+o focused 36,17 8x1 in MsgBox)");
    // Reads as an implication: a node that has the focus must be the OK button. The window behind
    // may not keep a focus of its own.
    for (const Description::Node& node : d.nodes) EXPECT_TRUE(!node.focused || node.id == "MsgBox.OK") << node.id;
    // Its text is said as it opens, title first.
    ASSERT_EQ(p.hl.sentences.size(), 1u);
    EXPECT_EQ(p.hl.sentences[0].kind, platform::Backend::Spoken::MessageBox);
    EXPECT_EQ(p.hl.sentences[0].text, boite.name + "\n" + boite.text);
    // Closed: the window has the focus again.
    EXPECT_EQ(p.d().modal, -1);
    // The focus goes back to the button that opened the box.
    EXPECT_EQ(p.d().nodes[std::size_t(p.d().focus)].id, "btcRegle");
}

TEST(Lecteur, TheOpenControlMenuIsAMenu) {
    Ecoute p;
    // Alt and the space bar open the window's control menu. Unlike the message box, the menu lets
    // traiter return while it is open, so it can be examined from here.
    p.hl.alt(' ');
    p.traiter();
    ASSERT_GE(p.d().modal, 0);
    const auto lignes = nodeLines(p.d());
    // Without two lines the index size - 2 would wrap around, hence the assertion first.
    ASSERT_GE(lignes.size(), 2u);
    // The menu and its item come after all the nodes of the window.
    EXPECT_EQ(lignes[lignes.size() - 2], R"(Menu ControlMenu "VANTELO" 9,2 19x3)");
    EXPECT_EQ(lignes.back(), R"(MenuItem ControlMenu.Fermer "Fermer" Alt+f focused 10,3 17x1 in ControlMenu)");
    curseurSurLaLettre(p);
    p.hl.key(Key::Escape);
    p.traiter();
    EXPECT_EQ(p.d().modal, -1);
    EXPECT_EQ(p.d().nodes[std::size_t(p.d().focus)].id, "btcSuivant");
}

// One game and its sentences, step by step: what is done, then what is said.
struct Pas {
    const char* quoi;
    std::function<void(Ecoute&)> faire;
    // The complete list for the step, in order: a sentence too many fails just as a missing one
    // does.
    std::vector<std::string> dit;
};

TEST(Lecteur, TheSentencesOfAGame) {
    Ecoute p;
    p.noterBoites();
    // The lambda keeps only the pointer to the text. That holds for string literals, which outlive
    // the steps, but not for the buffer of a temporary string.
    auto gestes = [](const char* g) { return [g](Ecoute& e) { saisir(e, g), e.traiter(); }; };
    // The roll has to be prepared before the D that uses it.
    auto lancer = [](int d1, int d2) {
        return [d1, d2](Ecoute& e) { e.prochainLancer(d1, d2), saisir(e, "D"), e.traiter(); };
    };
    // clang-format off
    const Pas pas[] = {
        {"start", [](Ecoute& e) { commencer(e, Deux, 3, 4); },
         {"Nouvelle partie, 2 joueurs", "Au tour du joueur 1", "Joueur 1 : 3 et 4, total 7"}},
        {"first of a pair", gestes("5"), {"Volet 5 fermé, en attente du second volet"}},
        {"refused", gestes("1"), {"Paire 5 et 1 refusée, volet 5 rouvert"}},
        {"taken back", gestes("5 x"), {"Volet 5 fermé, en attente du second volet", "Volet 5 rouvert"}},
        {"one shutter", gestes("c7"), {"Volet 7 fermé"}},
        {"roll", lancer(6, 6), {"Joueur 1 : 6 et 6, total 12"}},
        {"a pair", gestes("9 3"), {"Volet 9 fermé, en attente du second volet", "Volets 9 et 3 fermés"}},
        {"end of turn", [](Ecoute& e) { lancers(e, {{1, 1}, {2, 2}}), saisir(e, "D S"), e.traiter(); },
         {"Joueur 1 : 1 et 1, total 2", "Fin du tour du joueur 1 : 26 points, score 26", "Au tour du joueur 2",
          "Joueur 2 : 2 et 2, total 4"}},
        {"all closed", [](Ecoute& e) { ouvrir(e, "4"); saisir(e, "4"); e.traiter(); },
         {"Volet 4 fermé", "Tous les volets sont fermés", "Le gagnant est le joueur 2 !"}},
    };
    // clang-format on
    for (const Pas& s : pas) {
        // The steps share one game, so each depends on the board left by those before. After 7, 9
        // and 3 are closed, 1, 2, 4, 5, 6 and 8 remain, which makes the 26 points at the end of
        // the turn. Moving or removing a step changes the later sentences.
        s.faire(p);
        EXPECT_EQ(p.dites(), s.dit) << s.quoi;
    }
    // The winner is told by the message box itself, so the last sentence is of that kind.
    EXPECT_EQ(p.hl.sentences.back().kind, platform::Backend::Spoken::MessageBox);
}

TEST(Lecteur, ARollIsSaidOnceItsAnimationIsOver) {
    Ecoute p;
    commencer(p, Deux, 2, 5);
    ASSERT_FALSE(p.hl.sentences.empty());
    EXPECT_EQ(platform::toUtf8(p.hl.sentences.back().text), "Joueur 1 : 2 et 5, total 7");
    // Compared with the start of the last tone, so the result cannot be given away while the dice
    // are still sounding.
    EXPECT_GE(p.hl.sentences.back().atNs, p.hl.tones.back().startNs);
    // Said before the picture that shows the focus on the first shutter.
    EXPECT_EQ(p.d().nodes[std::size_t(p.d().focus)].id, "Volet(1)");
}

TEST(Lecteur, TheComputersMovesAndWhoIsOut) {
    {
        Ecoute p;
        commencer(p, VsOrdi, 1, 1);
        // Drops the sentences of the start, so the next comparison holds the computer's turn
        // alone.
        p.dites();
        // The computer is player 2. Its turn is set up by hand, with the number, board and dice in
        // place before jeuOrdi is called.
        p.f.etiNumJoueur.Caption = "2";
        ouvrir(p, "1256");
        p.jeu.de1 = 3;
        p.jeu.de2 = 4;
        // The first roll is the computer's second throw, the other is for the player after it.
        // With 3 + 4 it closes 6 and 1. A total of 3 then cannot be made from 2 and 5, so the turn
        // ends at 7 points.
        lancers(p, {{1, 2}, {2, 3}});
        p.jeu.jeuOrdi();
        EXPECT_EQ(p.dites(), (std::vector<std::string>{"L'ordinateur ferme les volets 6 et 1",
                                                       "Joueur 2 : 1 et 2, total 3", "L'ordinateur ne peut plus jouer",
                                                       "Fin du tour du joueur 2 : 7 points, score 7",
                                                       "Au tour du joueur 1", "Joueur 1 : 2 et 3, total 5"}));
        p.f.etiNumJoueur.Caption = "2";
        // Both 7 alone and 6 with 1 would make the total. The computer is expected to take the
        // single shutter, which is also said in the singular.
        ouvrir(p, "167");
        p.jeu.de1 = 3;
        p.jeu.de2 = 4;
        // After 7 is closed, 1 and 6 cannot make 2, so the computer stops and the second roll goes
        // to player 1.
        lancers(p, {{1, 1}, {2, 3}});
        p.jeu.jeuOrdi();
        EXPECT_EQ(p.dites()[0], "L'ordinateur ferme le volet 7");
    }
    {
        // A round end puts player 1 out: " 47", " 20" and player 3 ending at 31.
        Ecoute p;
        commencer(p, Trois, 1, 1);
        p.f.etiScore(1).Caption = " 47";
        p.f.etiScore(2).Caption = " 20";
        p.f.etiNumJoueur.Caption = "3";
        // These digits add up to 31 on a score of zero. Player 2 is at 20, so there is no tie and
        // player 1 goes out.
        ouvrir(p, "1234579");
        p.dites();
        // For player 2, who starts the new round because player 1 has just gone out.
        p.prochainLancer(2, 3);
        saisir(p, "S");
        p.traiter();
        EXPECT_EQ(p.dites(),
                  (std::vector<std::string>{"Fin du tour du joueur 3 : 31 points, score 31", "Le joueur 1 est hors jeu",
                                            "Au tour du joueur 2", "Joueur 2 : 2 et 3, total 5"}));
    }
}

// Listening changes nothing of the game: the same input gives the same pictures and tones.
TEST(Lecteur, ListeningChangesNeitherPicturesNorTimings) {
    // Plays one fixed game and returns what could be seen and heard. Listening is the only thing
    // that differs between the two runs.
    auto jouer = [](bool ecoute) {
        Partie p(false);
        p.hl.listen(ecoute);
        p.prog.demarrer();
        p.noterBoites();
        commencer(p, VsOrdi, 3, 4);
        saisir(p, "7");
        // One roll for the D key and two for what follows the S: the computer's turn and the
        // throws after it. The script fixes the dice, so chance cannot make the runs differ.
        lancers(p, {{6, 6}, {1, 2}, {4, 4}});
        saisir(p, "D 9 3 S");
        // Lets half a minute of game time pass, so that the computer's turn and its pauses are
        // part of the comparison.
        p.laisserPasser(30);
        // Text of the last screen only. Earlier pictures are covered by their number, added at the
        // end, and timing by the start of each tone.
        std::string trace = p.texte();
        for (const auto& t : p.hl.tones)
            trace += std::to_string(t.startNs) + " " + std::to_string(t.frequencyHz) + "\n";
        return trace + std::to_string(p.hl.presents());
    };
    EXPECT_EQ(jouer(true), jouer(false));
}

}  // namespace
}  // namespace vantelo::test
