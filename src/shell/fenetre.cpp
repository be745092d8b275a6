// The window as it stands before any handler has run: every control, cell and colour.
#include "shell/fenetre.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "shell/etat.h"

namespace vantelo {

using platform::cp;
using platform::Kind;

namespace {

// Builds the form in two stages, then answers questions about it. FenetreConstruite fills Vantelo
// with the timer and one control per row of kVantelo; Fenetre then looks the controls up by name
// and keeps references to them. Afterwards nomAccessible and joueurCourant read the current
// captions and states at each call and change nothing. The control's name links all of this, so a
// renamed control must be renamed in the table, in the Fenetre constructor, in kNoms and in the
// event bindings alike.
constexpr int16_t T = platform::True, F = platform::False;
constexpr Kind Cmd = Kind::CommandButton, Opt = Kind::OptionButton, Lbl = Kind::Label, Frm = Kind::Frame;

// The rows of kVantelo fill these fields by position, so the order here is the order of the
// table's columns. A new field belongs at the end with a default value; put elsewhere, it would
// shift the values of the existing rows.
struct Ligne {
    std::string_view nom;
    // 0 for a control that stands alone; members of a control array count from 1, as in Volet 1 to
    // 9, and the handlers get this number back as Index.
    int16_t index;
    Kind genre;
    std::string_view dans;  // container; empty: the window
    // Left and top count from the container, not from the window: etiTempsM is at 0,0 inside
    // cdtTemps, which itself stands at 44,19.
    uint8_t left, top, width, height;
    std::string_view caption;
    int16_t enabled, visible;
    uint8_t tabIndex;
    int16_t tabStop;
    uint8_t back, fore;
    // Rows may stop before this field and take the defaults from here on. A row that needs a later
    // field must spell out those before it, as cdoJ 1 does to reach value.
    int16_t autoSize = F;
    uint8_t alignment = 0;
    int16_t defaut = F, annuler = F;
    int16_t value = F;
};

// clang-format off
const Ligne kVantelo[] = {
//   name          idx kind  in       L   T   W   H  caption                 En Vis Tab Stop Back Fore AutoSz Align Default Cancel Value
    {"btcRegle",     0, Cmd, "",      3,  2, 12,  3, cp<"&Règle">(),        T, T,   6, T,   4,  0},
    {"btcApropos",   0, Cmd, "",     46,  2, 12,  3, cp<"A &propos">(),     T, T,   7, T,   4,  0},
    {"DE1",          0, Frm, "",     16,  1, 11,  5, "",                     T, T,  16, F,  15,  0},
    {"d1nbr",        1, Lbl, "DE1",   1,  0,  1,  1, "*",                    T, T,  17, F,  15,  0},
    {"d1nbr",        2, Lbl, "DE1",   7,  0,  1,  1, "*",                    T, T,  21, F,  15,  0},
    {"d1nbr",        3, Lbl, "DE1",   1,  1,  1,  1, "*",                    T, F,  18, F,  15,  0},
    {"d1nbr",        4, Lbl, "DE1",   4,  1,  1,  1, "*",                    T, T,  20, F,  15,  0},
    {"d1nbr",        5, Lbl, "DE1",   7,  1,  1,  1, "*",                    T, F,  22, F,  15,  0},
    {"d1nbr",        6, Lbl, "DE1",   1,  2,  1,  1, "*",                    T, T,  19, F,  15,  0},
    {"d1nbr",        7, Lbl, "DE1",   7,  2,  1,  1, "*",                    T, T,  23, F,  15,  0},
    {"DE2",          0, Frm, "",     34,  1, 11,  5, "",                     T, T,  24, F,  15,  0},
    {"d2nbr",        1, Lbl, "DE2",   1,  0,  1,  1, "*",                    T, F,  25, F,  15,  0},
    {"d2nbr",        2, Lbl, "DE2",   7,  0,  1,  1, "*",                    T, F,  29, F,  15,  0},
    {"d2nbr",        3, Lbl, "DE2",   1,  1,  1,  1, "*",                    T, F,  26, F,  15,  0},
    {"d2nbr",        4, Lbl, "DE2",   4,  1,  1,  1, "*",                    T, T,  28, F,  15,  0},
    {"d2nbr",        5, Lbl, "DE2",   7,  1,  1,  1, "*",                    T, F,  30, F,  15,  0},
    {"d2nbr",        6, Lbl, "DE2",   1,  2,  1,  1, "*",                    T, F,  27, F,  15,  0},
    {"d2nbr",        7, Lbl, "DE2",   7,  2,  1,  1, "*",                    T, F,  31, F,  15,  0},
    {"Choix",        0, Frm, "",      3,  8, 55,  5, "Volets",               T, T,  32, F,   7,  0},
    {"Volet",        1, Cmd, "Choix", 0,  0,  5,  3, "&1",                   F, T,  33, T,   1,  0},
    {"Volet",        2, Cmd, "Choix", 6,  0,  5,  3, "&2",                   F, T,  34, T,   1,  0},
    {"Volet",        3, Cmd, "Choix",12,  0,  5,  3, "&3",                   F, T,  35, T,   1,  0},
    {"Volet",        4, Cmd, "Choix",18,  0,  5,  3, "&4",                   F, T,  36, T,   1,  0},
    {"Volet",        5, Cmd, "Choix",24,  0,  5,  3, "&5",                   F, T,  37, T,   1,  0},
    {"Volet",        6, Cmd, "Choix",30,  0,  5,  3, "&6",                   F, T,  38, T,   1,  0},
    {"Volet",        7, Cmd, "Choix",36,  0,  5,  3, "&7",                   F, T,  39, T,   1,  0},
    {"Volet",        8, Cmd, "Choix",42,  0,  5,  3, "&8",                   F, T,  40, T,   1,  0},
    {"Volet",        9, Cmd, "Choix",48,  0,  5,  3, "&9",                   F, T,  41, T,   1,  0},
    {"btcAnnuler",   0, Cmd, "",      3, 13, 55,  1, "&Annuler",             F, T,  42, T,   7,  0},
    {"cdoJ",         1, Opt, "",      3, 15, 13,  1, "VS ordi",              T, T,  50, T,   4,  0, F, 0, F, F, T},
    {"cdoJ",         2, Opt, "",     17, 15, 13,  1, "2 joueurs",            T, T,   0, F,   4,  0},
    {"cdoJ",         3, Opt, "",     31, 15, 13,  1, "3 joueurs",            T, T,   1, F,   4,  0},
    {"cdoJ",         4, Opt, "",     45, 15, 13,  1, "4 joueurs",            T, T,   2, F,   4,  0},
    {"etiJoueur",    1, Lbl, "",      3, 15,  9,  1, "Joueur 1:",            T, F,   8, F,  15,  0, T, 0},
    {"etiJoueur",    2, Lbl, "",     17, 15,  9,  1, "Joueur 2:",            T, F,  10, F,   9,  0, T, 0},
    {"etiJoueur",    3, Lbl, "",     31, 15,  9,  1, "Joueur 3:",            T, F,  12, F,  14,  0, T, 0},
    {"etiJoueur",    4, Lbl, "",     45, 15,  9,  1, "Joueur 4:",            T, F,  14, F,  10,  0, T, 0},
    {"etiScore",     1, Lbl, "",     12, 15,  4,  1, "0",                    T, F,   9, F,  15,  0, F, 1},
    {"etiScore",     2, Lbl, "",     26, 15,  4,  1, "0",                    T, F,  11, F,   9,  0, F, 1},
    {"etiScore",     3, Lbl, "",     40, 15,  4,  1, "0",                    T, F,  13, F,  14,  0, F, 1},
    {"etiScore",     4, Lbl, "",     54, 15,  4,  1, "0",                    T, F,  15, F,  10,  0, F, 1},
    {"btcQuitter",   0, Cmd, "",      3, 17, 13,  3, "&Quitter",             T, T,   5, T,   4,  0, F, 0, F, T},
    {"btcSuivant",   0, Cmd, "",     17, 17, 13,  3, "&Commencer",           T, T,   3, T,   4,  0, F, 0, T, F},
    {"btcDes",       0, Cmd, "",     31, 17,  9,  3, cp<"&Dés">(),          F, T,   4, T,   4,  0},
    {"etiJoueurNum", 0, Lbl, "",     45, 18,  9,  1, cp<"Joueur n°">(),     T, F,  43, F,   4,  0, T, 0},
    {"etiNumJoueur", 0, Lbl, "",     54, 18,  1,  1, "1",                    T, F,  44, F,   4,  0, F, 0},
    {"cdtTemps",     0, Frm, "",     44, 19, 16,  3, cp<"Temps écoulé">(),  T, T,  46, F,   4,  0},
    {"etiTempsM",    0, Lbl, "cdtTemps", 0, 0, 6, 1, "0",                    T, T,  48, F,   4,  0, F, 1},
    {"etiTemps2",    0, Lbl, "cdtTemps", 6, 0, 1, 1, ":",                    T, T,  49, F,   4,  0, F, 0},
    {"etiTempsS",    0, Lbl, "cdtTemps", 7, 0, 2, 1, "00",                   T, T,  47, F,   4,  0, F, 0},
    {"etiDteHre",    0, Lbl, "",      3, 20, 41,  1, "",                     T, T,  45, F,   4,  0, F, 0},
};
// clang-format on

using platform::Text;
using platform::operator""_cp;

// A caption's number without the blank that number-to-text puts before it.
Text sansBlanc(const Text& t) { return t.substr(std::min(t.find_first_not_of(' '), t.size())); }

// In the table's first state DE1 has pips 1, 2, 4, 6 and 7 visible and reads "5", while DE2 has
// only pip 4 and reads "1".
Text face(const ControlArray<>& pips) {
    int visibles = 0;  // a face shows as many pips as it counts
    // A true Visible is -1, so it is compared with 0 to add 1 for each pip; adding the field
    // itself would count downwards.
    for (const Control* pip : pips.elements) visibles += pip->Visible != 0;
    return std::to_string(visibles);
}

using Nommer = std::optional<Text> (*)(const Fenetre&, const Etat&, const Control&);
// Ties a control name to the function that words it. The members of a control array share one
// entry, and the function tells them apart by the Index of the control it is given.
struct Nom {
    std::string_view nom;
    Nommer nommer;
};

// Nothing to say: a pip, or a label that another control's name already tells.
std::optional<Text> rien(const Fenetre&, const Etat&, const Control&) { return Text(); }

// The names a screen reader says where the caption says too little, by control.
const Nom kNoms[] = {
    {"DE1",
     [](const Fenetre& f, const Etat&, const Control&) -> std::optional<Text> {
         return Text("Dé 1 : "_cp) + face(f.d1nbr);
     }},
    {"DE2",
     [](const Fenetre& f, const Etat&, const Control&) -> std::optional<Text> {
         return Text("Dé 2 : "_cp) + face(f.d2nbr);
     }},
    {"d1nbr", rien},
    {"d2nbr", rien},
    {"Volet",
     [](const Fenetre& f, const Etat& e, const Control& c) -> std::optional<Text> {
         const Text nom = "Volet " + std::to_string(c.Index);
         // An open shutter is settled first, so the two tests below deal only with closed ones.
         if (c.Enabled) return nom + ", ouvert";
         // premierVolet stays set after a complete pair: only "&Annuler" tells that it waits.
         if (e.premierVolet == c.Index && f.btcAnnuler.Enabled)
             return nom + Text(", fermé, en attente du second volet"_cp);
         return nom + Text(", fermé"_cp);
     }},
    {"etiJoueur", rien},
    {"etiScore",
     [](const Fenetre&, const Etat&, const Control& c) -> std::optional<Text> {
         // A caption " 12" at index 2 is read as "Joueur 2 : 12". For a caption of blanks alone,
         // sansBlanc limits the start to the text's length and returns an empty text, where substr
         // would otherwise throw.
         return "Joueur " + std::to_string(c.Index) + " : " + sansBlanc(c.Caption);
     }},
    {"etiJoueurNum", rien},
    {"etiNumJoueur",
     [](const Fenetre&, const Etat&, const Control& c) -> std::optional<Text> {
         return "Au tour du joueur " + c.Caption;
     }},
    {"etiDteHre",
     [](const Fenetre&, const Etat&, const Control& c) -> std::optional<Text> {
         Text t = c.Caption;
         // Only the first pair of blanks is replaced, by a comma and one blank, which separates
         // the two parts in speech. A caption without such a pair, like the empty one at the
         // start, passes through unchanged.
         if (auto blancs = t.find("  "); blancs != Text::npos) t.replace(blancs, 2, ", ");
         return "Date et heure : " + t;
     }},
    {"cdtTemps",
     [](const Fenetre& f, const Etat&, const Control&) -> std::optional<Text> {
         // The frame speaks for the three labels inside it, which is why they are given to rien
         // below. With the table's captions "0" and "00" the result is "Temps écoulé : 0 min 00
         // s".
         return Text("Temps écoulé : "_cp) + sansBlanc(f.etiTempsM.Caption) + " min " + f.etiTempsS.Caption + " s";
     }},
    {"etiTempsM", rien},
    {"etiTemps2", rien},
    {"etiTempsS", rien},
};

// The window itself, and its timer.
void decrireFenetre(Form& f) {
    f.name = "Vantelo";
    f.Caption = "VANTELO";
    f.Left = 8;
    f.Top = 1;
    f.Width = 63;
    f.Height = 24;
    f.BackColor = 4;
    f.ForeColor = 0;
    f.BorderStyle = 2;
    f.ControlBox = f.MinButton = f.MaxButton = T;
    f.WindowState = 0;
    // Visible does not keep this value: the FenetreConstruite constructor sets it to false once
    // the controls are added.
    f.Enabled = f.Visible = T;
    // The timer has no row in kVantelo, so it is added by hand, with no container. The name must
    // stay the one that Fenetre and the event bindings look up.
    Control& timer = f.add(Kind::Timer, "MinDteHre", 0, nullptr);
    timer.Enabled = T;
    timer.Interval = 1000;
}

}  // namespace

// Takes the first entry of kNoms with the control's name. btcDes has no entry, so the result is
// nullopt and its caption serves; a pip's entry is rien, whose empty text silences it. Replacing
// one result with the other would change what is read.
std::optional<Text> nomAccessible(const Fenetre& f, const Etat& etat, const Control& c) {
    for (const Nom& n : kNoms)
        if (n.nom == c.name) return n.nommer(f, etat, c);
    return std::nullopt;
}

// The label's visibility is tested because its caption is "1" from the start, while the label is
// still hidden: without the test, player 1's score would count as current before the label is
// shown. The comparison is on text, so caption "2" matches index 2 but " 2" would not.
bool joueurCourant(const Fenetre& f, const Control& c) {
    return c.name == "etiScore" && f.etiNumJoueur.Visible && f.etiNumJoueur.Caption == std::to_string(c.Index);
}

// The timer and window properties come first, then the table's rows in order. Each row copies its
// values into a new control, so later changes by the handlers leave kVantelo untouched.
FenetreConstruite::FenetreConstruite() {
    Form& f = Vantelo;
    decrireFenetre(f);
    for (const Ligne& l : kVantelo) {
        // The container is looked up among the controls already added, so a frame's row must come
        // before the rows of its contents, as DE1 does before its pips.
        Control& c = f.add(l.genre, std::string(l.nom), l.index, l.dans.empty() ? nullptr : &f.get(l.dans));
        c.Left = l.left;
        c.Top = l.top;
        c.Width = l.width;
        c.Height = l.height;
        c.Caption = platform::Text(l.caption);
        // The shutters, btcAnnuler and btcDes start disabled and stay so until a handler enables
        // them.
        c.Enabled = l.enabled;
        // The mode options and the players' names and scores share row 15 of the window. The
        // options start visible and the labels hidden, so that only one set shows there.
        c.Visible = l.visible;
        // The tab order does not follow the table: btcSuivant has 3 although its row comes after
        // those of the shutters, 33 to 41.
        c.TabIndex = l.tabIndex;
        // Among the mode options only the first, the one with a true value, starts as a tab stop.
        c.TabStop = l.tabStop;
        c.BackColor = l.back;
        c.ForeColor = l.fore;
        c.AutoSize = l.autoSize;
        c.Alignment = l.alignment;
        c.Default = l.defaut;
        c.Cancel = l.annuler;
        c.Value = l.value;
    }
    // Created hidden, whatever the stored Visible says; showing it is start-up's step.
    f.Visible = F;
}

// The base class is constructed before these members, so the controls exist by the time they are
// looked up. The references point into Vantelo and are valid only as long as it is. Single
// controls are found with get, those with several indices with array.
Fenetre::Fenetre()
    : btcRegle(Vantelo.get("btcRegle")),
      btcApropos(Vantelo.get("btcApropos")),
      DE1(Vantelo.get("DE1")),
      DE2(Vantelo.get("DE2")),
      Choix(Vantelo.get("Choix")),
      btcAnnuler(Vantelo.get("btcAnnuler")),
      btcQuitter(Vantelo.get("btcQuitter")),
      btcSuivant(Vantelo.get("btcSuivant")),
      btcDes(Vantelo.get("btcDes")),
      etiJoueurNum(Vantelo.get("etiJoueurNum")),
      etiNumJoueur(Vantelo.get("etiNumJoueur")),
      cdtTemps(Vantelo.get("cdtTemps")),
      etiTempsM(Vantelo.get("etiTempsM")),
      etiTemps2(Vantelo.get("etiTemps2")),
      etiTempsS(Vantelo.get("etiTempsS")),
      etiDteHre(Vantelo.get("etiDteHre")),
      MinDteHre(Vantelo.get("MinDteHre")),
      d1nbr(Vantelo.array("d1nbr")),
      d2nbr(Vantelo.array("d2nbr")),
      Volet(Vantelo.array("Volet")),
      cdoJ(Vantelo.array("cdoJ")),
      etiJoueur(Vantelo.array("etiJoueur")),
      etiScore(Vantelo.array("etiScore")) {}

}  // namespace vantelo
