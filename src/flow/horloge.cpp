// The date and time line, and the time elapsed in the running game, once a second.
#include "shell/jeu.h"

namespace vantelo {

using platform::Text;

void Jeu::MinDteHre_Timer() {
    // The date and the time from one instant: a tick at midnight shows the old day or the new.
    const int64_t maintenant = m.Now();
    const Text date = m.Date(maintenant);  // MM-DD-YYYY
    const Text jourMoisAnnee = date.substr(3, 2) + "-" + date.substr(0, 2) + "-" + date.substr(6, 4);
    // A date the calendar cannot hold still shows, as digits.
    auto valeur = m.DateValueOf(jourMoisAnnee);
    const Text jour = valeur ? m.Format(*valeur, "dddd d mmmm yyyy") : jourMoisAnnee;
    f.etiDteHre.Caption = jour + "  " + m.Time(maintenant);

    if (partieEnCours == 1) {
        secondes = int16_t(secondes + 1);
        if (secondes == 60) {
            secondes = 0;
            // The count stops at the largest 16-bit value rather than wrap to negative minutes.
            if (minutes < INT16_MAX) minutes = int16_t(minutes + 1);
            f.etiTempsM.Caption = m.Str(minutes);
        }
        const Text s = m.Str(secondes);
        f.etiTempsS.Caption = secondes < 10 ? "0" + s.substr(s.size() - 1) : s.substr(s.size() - 2);
    } else {
        secondes = 0;
        minutes = 0;
        f.etiTempsS.Caption = "00";
        f.etiTempsM.Caption = "0";
    }
}

}  // namespace vantelo
