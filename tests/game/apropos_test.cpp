// The About boxes and the rules box, read off the screen as they are shown.
#include <gtest/gtest.h>

#include "partie.h"

namespace vantelo::test {
namespace {

using platform::test::ShownBox;

// Reads every box that the keys already typed open, closing each with Enter.
std::vector<ShownBox> boitesOuvertes(Partie& p) {
    std::vector<ShownBox> boites;
    // Each call installs its own hook in place of the last one, because the hook writes into this
    // call's local vector. It has to be set before the events run, since the boxes open and close
    // inside that run.
    p.hl.onStarved = [&](platform::HeadlessBackend& h) {
        auto b = platform::test::readMessageBox(h.screen());
        // A screen on which no box can be read adds nothing to the list, yet Enter is still
        // pressed.
        if (b) boites.push_back(*b);
        h.key(platform::Key::Enter);
    };
    p.traiter();
    return boites;
}

// Presses Alt with `touche` and reads every box it opens.
std::vector<ShownBox> boitesDe(Partie& p, char touche) {
    // The key is only queued here; its handler runs once boitesOuvertes processes the events.
    p.hl.alt(touche);
    return boitesOuvertes(p);
}

// One Alt+P gives both boxes: the Enter that closes the first lets the second open within the same
// run, so the hook fires once for each.
TEST(APropos, ShowsTwoBoxesOneAfterTheOther) {
    Partie p;
    auto boites = boitesDe(p, 'p');
    ASSERT_EQ(boites.size(), 2u);
    for (auto& b : boites) EXPECT_EQ(b.title, "RÉALISATION:");
    EXPECT_EQ(boites[0].lines,
              (std::vector<std::string>{"VANTELO 1.11 Jeu de volets et de dés pour deux à quatre joueurs"}));
    // Each string is one row of the box as drawn, so a change in the wrapping fails here even if
    // the words stay the same.
    EXPECT_EQ(boites[1].lines, (std::vector<std::string>{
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
    EXPECT_EQ(boites[0].title, "Règle du jeu");
    // The four leading spaces are part of the text; the paragraph that begins with "Exemple" has
    // none.
    EXPECT_EQ(boites[0].lines, (std::vector<std::string>{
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
    // The caption would read "&Suivant" had a game started.
    EXPECT_EQ(p.f.btcSuivant.Caption, "&Commencer");
}

TEST(Regle, F1ShowsTheSameBoxWhereverTheFocusIs) {
    Partie p;
    const auto parAlt = boitesDe(p, 'r');
    // Alt+R left the focus on btcRegle, so Tab moves it to btcApropos and F1 is typed from a
    // button whose own box is a different one.
    p.hl.key(platform::Key::Tab);
    p.hl.key(platform::Key::F1);
    // Tab and F1 are still queued at this point and are handled in that order.
    const auto parF1 = boitesOuvertes(p);
    ASSERT_EQ(parF1.size(), 1u);
    EXPECT_EQ(parF1[0].title, parAlt[0].title);
    EXPECT_EQ(parF1[0].lines, parAlt[0].lines);
    EXPECT_EQ(p.jeu.partieEnCours, 0);
}

}  // namespace
}  // namespace vantelo::test
