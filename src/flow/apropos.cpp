// The About boxes and the rules box.
#include "shell/jeu.h"

namespace vantelo {

using platform::Text;
using platform::operator""_cp;

namespace {
// Held as Text because two plain literals cannot be joined with +. The credits below break their
// lines with CR, the rules with LF.
const Text CR = "\r", LF = "\n";
}

// Asks for two boxes in a row under the same titre: the name and subtitle first, then the notice
// with the contact details.
void Jeu::btcApropos_Click() {
    const Text titre = "RÉALISATION:"_cp;
    app.MsgBox(Text("VANTELO 1.11") + " " + Text("Jeu de volets et de dés pour deux à quatre joueurs"_cp), 0, titre);
    // The + runs left to right from a Text, so the bare literals further on can be appended.
    // Accented pieces carry _cp, and adjacent literals are merged before the suffix applies to
    // them.
    const Text texte =
        Text(
            "Distribuez ce programme à tous vos amis et à d'autres personnes ! L'auteur ne peut pas être tenu "
            "responsable des problèmes liés à l'utilisation du programme."_cp) +
        CR + "Si vous voulez me faire pars de vos remarques," + Text(" voici mes coordonnés: "_cp) + CR + CR +
        Text("L'équipe VANTELO"_cp) + CR + "12, rue des Volets" + CR + Text("00000 Dé-sur-Table"_cp) + CR +
        "Tel et FAX: " + "00 00 00 00 00" + CR + "E-Mail    : " + "contact@vantelo.invalid" + CR +
        "Site Web  : " + "http://vantelo.invalid/";
    app.MsgBox(texte, 0, titre);
}

void Jeu::btcRegle_Click() {
    // The last three sentences form one paragraph, parted only by their leading spaces. The limit
    // of 45 is plain wording here, so a change to the rule must be repeated in this text.
    const Text texte =
        Text(
            "    Ce jeu consiste à additionner le résultat des deux dés et à fermer le nombre de volets adéquats "
            "(1 ou 2 volets)."_cp) +
        LF +
        Text(
            "Exemple: Si l'on a 5 et 2 aux dés, ce qui donne 7 (5+2=7), on peut fermer les volets 6 et 1, 5 et 2, "
            "4 et 3 ou le volet 7."_cp) +
        LF +
        Text(
            "    Le but du jeu est d'avoir le moins de volets ouverts lorsque l'on ne peut plus jouer (on ne peut "
            "fermer les volets adéquats)."_cp) +
        Text(
            " Un joueur aura perdu si son score dépasse 45, et qu'aucun autre joueur ne le dépasse pendant le "
            "tour."_cp) +
        Text(" Un joueur qui réussi à fermer tous les volets pendant son tour a gagné."_cp);
    app.MsgBox(texte, 0, "Règle du jeu"_cp);
}

}  // namespace vantelo
