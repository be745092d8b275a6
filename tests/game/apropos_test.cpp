// The About boxes and the rules box, read off the screen as they are shown.
#include <gtest/gtest.h>

#include "partie.h"

namespace vantelo::test {
namespace {

using platform::test::ShownBox;

// Presses Alt with `touche` and reads every box it opens, closing each with Enter.
std::vector<ShownBox> boitesDe(Partie& p, char touche) {
    std::vector<ShownBox> boites;
    p.hl.onStarved = [&](platform::HeadlessBackend& h) {
        auto b = platform::test::readMessageBox(h.screen());
        if (b) boites.push_back(*b);
        h.key(platform::Key::Enter);
    };
    p.hl.alt(touche);
    p.traiter();
    return boites;
}

TEST(APropos, ShowsTwoBoxesOneAfterTheOther) {
    Partie p;
    auto boites = boitesDe(p, 'p');
    ASSERT_EQ(boites.size(), 2u);
    for (auto& b : boites) EXPECT_EQ(b.title, "RÉALISATION:");
    EXPECT_EQ(boites[0].lines,
              (std::vector<std::string>{"VANTELO 1.11 Jeu de volets et de dés pour deux à quatre joueurs"}));
    EXPECT_EQ(boites[1].lines,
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
    EXPECT_EQ(boites[0].title, "Règle du jeu");
    EXPECT_EQ(boites[0].lines,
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
