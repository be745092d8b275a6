// Small helpers for the tests of the game's rules: board set-up, what was clicked, timings.
#pragma once
#include <string>
#include <vector>

#include "partie.h"
#include "platform/forms/render.h"

namespace vantelo::test {

// Game modes, as the option buttons cdoJ(1..4) number them.
enum Mode : int16_t { VsOrdi = 1, Deux = 2, Trois = 3, Quatre = 4 };

// Chooses a mode with a click and starts a game with "&Commencer", the first roll fixed.
inline void commencer(Partie& p, Mode mode, int d1, int d2) {
    p.cliquer(p.f.cdoJ(mode));
    p.prochainLancer(d1, d2);
    p.cliquer(p.f.btcSuivant);
    p.traiter();
}

// Queues a player's input: "cN" clicks shutter N, "aN" is Alt+N, "kC" types C as does a bare
// digit, "x" clicks "&Annuler", "D" is Enter (on the dice once a choice is complete), "S" is
// Alt+S ("&Suivant"); blanks are skipped.
inline void saisir(Partie& p, const std::string& script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c >= '0' && c <= '9') p.hl.type(std::string(1, c));
        if (c == 'k') p.hl.type(std::string(1, script[++i]));
        if (c == 'c') p.cliquer(p.f.Volet(int16_t(script[++i] - '0')));
        if (c == 'a') p.hl.alt(script[++i]);
        if (c == 'x') p.cliquer(p.f.btcAnnuler);
        if (c == 'D') p.hl.key(platform::Key::Enter);
        if (c == 'S') p.hl.alt('s');
    }
}
// Fixes the dice of the coming rolls, in order.
inline void lancers(Partie& p, std::initializer_list<std::pair<int, int>> des) {
    for (auto [d1, d2] : des) p.prochainLancer(d1, d2);
}

// The open shutters as digits, "123456789" for a fresh turn.
inline std::string ouverts(Partie& p) {
    std::string s;
    for (int16_t k = 1; k <= 9; ++k)
        if (p.f.Volet(k).Enabled) s += char('0' + k);
    return s;
}
// The shutters the screen shows open: those whose digit is drawn as an enabled button's.
inline std::string ouvertsALEcran(const Partie& p) {
    std::string s;
    for (int16_t k = 1; k <= 9; ++k) {
        int x, y;
        Partie::centre(p.f.Volet(k), x, y);
        const uint8_t a = p.cellule(x, y).attr;
        if (platform::foreOf(a) != platform::look::buttonLook(platform::backOf(a)).disabled) s += char('0' + k);
    }
    return s;
}
// The text a label shows on the screen, without the blanks around it.
inline std::string texteALEcran(const Partie& p, const platform::Control& label) {
    const auto r = label.screenRect();
    std::string s = platform::toUtf8(p.hl.screen().rowText(r.y).substr(std::size_t(r.x), std::size_t(r.w)));
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, s.find_first_not_of(' '));
    return s;
}
inline void ouvrir(Partie& p, const std::string& volets) {
    for (int16_t k = 1; k <= 9; ++k)
        p.f.Volet(k).Enabled = volets.find(char('0' + k)) != std::string::npos ? platform::True : platform::False;
}

// Players as digits ("13": players 1 and 3) for the horsJeu and limiteAtteinte flags.
inline std::string joueurs(ParJoueur& flags) {
    std::string s;
    for (int k = 1; k <= 4; ++k)
        if (flags(k) == -1) s += char('0' + k);
    return s;
}
inline void marquer(ParJoueur& flags, const std::string& qui) {
    for (int k = 1; k <= 4; ++k) flags(k) = qui.find(char('0' + k)) != std::string::npos ? -1 : 0;
}

// What the speaker tells from `from` on: "D" a roll, "V" a shutter click, "!" a refused pair.
// Rolls follow one another without a pause; those fixed by prochainLancer have 10 frames.
inline std::string sons(const std::vector<platform::HeadlessBackend::Tone>& t, std::size_t from = 0) {
    std::string s;
    for (std::size_t i = from; i < t.size();) {
        const double hz = t[i].frequencyHz;
        if (hz == 55) {
            std::size_t n = 0;
            while (i < t.size() && (t[i].frequencyHz == 55 || t[i].frequencyHz == 50)) ++i, ++n;
            s += std::string((n + 19) / 20, 'D');
        } else if (hz == 400) {
            i += 8;
            s += 'V';
        } else if (hz == 37) {
            i += 2;
            s += '!';
        } else {
            s += '?';
            ++i;
        }
    }
    return s;
}

// The shutters clicked, in order, told from the board at the start of each click's and each
// roll's first tone: a clicked shutter is open at its click and closed at the next such look.
struct Clics {
    std::vector<std::string> vues;  // open shutters at each look
    std::vector<bool> clic;         // the look was a click's
    Partie& p;
    explicit Clics(Partie& partie) : p(partie) {
        p.hl.aChaqueSon = [this](const platform::HeadlessBackend::Tone& t) {
            if (t.frequencyHz == 400 || t.frequencyHz == 55) {
                vues.push_back(ouverts(p));
                clic.push_back(t.frequencyHz == 400);
            }
        };
    }
    ~Clics() { p.hl.aChaqueSon = nullptr; }
    std::vector<int> volets() {
        std::vector<int> out;
        for (std::size_t i = 0; i < vues.size(); ++i) {
            if (!clic[i]) continue;
            const std::string apres = i + 1 < vues.size() ? vues[i + 1] : ouverts(p);
            for (char c : vues[i])
                if (apres.find(c) == std::string::npos) out.push_back(c - '0');
        }
        return out;
    }
};

}  // namespace vantelo::test
