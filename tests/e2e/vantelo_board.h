// Reading VANTELO's window off the terminal: the dice, the shutters, the focus,
// the state of a roll. Shared by the game tests, the benchmark and the screenshot.
#pragma once
#include <array>
#include <chrono>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty_session.h"

namespace e2e::board {

// Where the 80 x 25 screen lands on the terminal.
struct Origin {
    int x = 0, y = 0;
};

// A control's cells on the screen: x, y, width, height.
struct Cells {
    int x = 0, y = 0, w = 0, h = 0;
    int midX() const { return x + w / 2; }
    int midY() const { return y + h / 2; }
};

// The window and its controls as the headless first picture has them
// (tests/game/golden/board.txt, written from the window's table), by name and index.
inline const Cells& cells(const std::string& name, int index = 0) {
    static const std::vector<std::pair<std::string, Cells>> table = [] {
        std::vector<std::pair<std::string, Cells>> t;
        std::ifstream f(VANTELO_BOARD);
        std::string line;
        while (std::getline(f, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream in(line);
            std::string n;
            int i = 0;
            Cells c;
            if (in >> n >> i >> c.x >> c.y >> c.w >> c.h) t.emplace_back(n + "#" + std::to_string(i), c);
        }
        return t;
    }();
    const std::string key = name + "#" + std::to_string(index);
    for (const auto& [k, c] : table)
        if (k == key) return c;
    throw std::runtime_error(key + ": no such control in " VANTELO_BOARD);
}

// Screen cells of the window's controls.
inline const std::array<int, 2> kDieLeft = {cells("DE1").x, cells("DE2").x};
inline const int kDieTop = cells("DE1").y, kDieWidth = cells("DE1").w, kDieHeight = cells("DE1").h;
inline const int kShutterTop = cells("Volet", 1).y, kShutterCaption = cells("Volet", 1).midY();
inline int shutterLeft(int k) { return cells("Volet", k).x; }
inline const int kPlayersRow = cells("cdoJ", 1).y;
inline const int kButtonsTop = cells("btcQuitter").y, kButtonsMid = cells("btcQuitter").midY();
inline const int kQuitX = cells("btcQuitter").midX(), kNextX = cells("btcSuivant").midX();
inline const int kDiceButtonX = cells("btcDes").midX(), kDiceButtonLeft = cells("btcDes").x;
inline const int kNextLeft = cells("btcSuivant").x;
inline const int kDateRow = cells("etiDteHre").y, kDateLeft = cells("etiDteHre").x, kDateWidth = cells("etiDteHre").w;

inline bool insideDie(int x, int y) {
    if (y <= kDieTop || y >= kDieTop + kDieHeight - 1) return false;
    for (int left : kDieLeft)
        if (x > left && x < left + kDieWidth - 1) return true;
    return false;
}

// Pips shown on die 0 or 1: the '*' cells inside its frame.
inline int pips(const PtySession& s, int die, Origin o = {}) {
    int n = 0;
    for (int y = kDieTop + 1; y < kDieTop + kDieHeight - 1; ++y)
        for (int x = kDieLeft[die] + 1; x < kDieLeft[die] + kDieWidth - 1; ++x)
            n += s.cell(o.x + x, o.y + y).ch == U'*';
    return n;
}

inline int diceTotal(const PtySession& s, Origin o = {}) { return pips(s, 0, o) + pips(s, 1, o); }

// Both dice as text, to see whether they still change.
inline std::string dice(const PtySession& s, Origin o = {}) {
    std::string t;
    for (int die = 0; die < 2; ++die)
        for (int y = kDieTop + 1; y < kDieTop + kDieHeight - 1; ++y)
            t += s.text(o.x + kDieLeft[die] + 1, o.y + y, kDieWidth - 2) + "|";
    return t;
}

// A focused command button has a double border.
inline bool focusedAt(const PtySession& s, int x, int y, Origin o = {}) { return s.cell(o.x + x, o.y + y).ch == U'╔'; }

inline std::optional<int> focusedShutter(const PtySession& s, Origin o = {}) {
    for (int k = 1; k <= 9; ++k)
        if (focusedAt(s, shutterLeft(k), kShutterTop, o)) return k;
    return std::nullopt;
}

// An open shutter's digit is its access key: yellow, where a closed one is dark grey.
inline bool shutterOpen(const PtySession& s, int k, Origin o = {}) {
    return s.cell(o.x + shutterLeft(k) + 2, o.y + kShutterCaption).fore == 11;
}

inline std::array<bool, 10> openShutters(const PtySession& s, Origin o = {}) {
    std::array<bool, 10> open{};
    for (int k = 1; k <= 9; ++k) open[k] = shutterOpen(s, k, o);
    return open;
}

// One open shutter worth `total`, or else two; empty when no choice is left.
inline std::vector<int> choice(int total, const std::array<bool, 10>& open) {
    if (total >= 1 && total <= 9 && open[total]) return {total};
    for (int a = 1; a <= 9; ++a) {
        const int b = total - a;
        if (b > a && b <= 9 && open[a] && open[b]) return {a, b};
    }
    return {};
}

inline void clickShutter(PtySession& s, int k, Origin o = {}) {
    s.click(o.x + shutterLeft(k) + 2, o.y + kShutterCaption);
}

// Option button k ("VS ordi", "2 joueurs"...) shows its dot.
inline bool optionSet(const PtySession& s, int k, Origin o = {}) {
    const Cells& c = cells("cdoJ", k);
    return s.text(o.x + c.x + 1, o.y + c.y, 1) == "•";
}

// The caption of player k's label, shown in a game.
inline std::string playerLabel(const PtySession& s, int k, Origin o = {}) {
    const Cells& c = cells("etiJoueur", k);
    return s.text(o.x + c.x, o.y + c.y, c.w);
}

// A game has begun: the scores replace the option buttons.
inline bool inGame(const PtySession& s, Origin o = {}) { return playerLabel(s, 1, o) == "Joueur 1:"; }

// Where the screen lands on a terminal of this size: centred; on 24 rows, its row 0 left out.
inline Origin centred(int cols, int rows) { return {(cols - 80) / 2, rows == 24 ? -1 : (rows - 25) / 2}; }

// The window is complete once the whole screen was written (its last cell) with the title,
// the button that starts and the date line, the last thing painted; `playing`: the same
// during a game. The pty's one definition of a complete picture.
inline bool complete(const PtySession& s, Origin o, bool playing) {
    constexpr auto npos = std::string::npos;
    const Cells &w = cells("Vantelo"), &next = cells("btcSuivant"), &date = cells("etiDteHre");
    const bool started =
        playing ? inGame(s, o) : s.text(o.x + next.x, o.y + next.midY(), next.w).find("Commencer") != npos;
    return s.text(o.x + w.x, o.y + w.y, w.w).find("VANTELO") != npos && started &&
           s.cell(o.x + 79, o.y + 24).ch != U' ' && s.text(o.x + date.x, o.y + date.y, 4) != "    ";
}

inline bool windowUp(const PtySession& s, Origin o = {}) { return complete(s, o, false); }
inline bool windowInGame(const PtySession& s, Origin o = {}) { return complete(s, o, true); }

// An open message box: its title and its lines of text, blanks at the ends cut.
struct MessageBox {
    std::string title;
    std::vector<std::string> lines;
};

// Cells of a row as UTF-8, without the characters of `junk` at either end.
inline std::string trimmedText(const PtySession& s, int x, int y, int len, std::u32string_view junk = U" ") {
    int end = x + len;
    while (x < end && junk.find(s.cell(x, y).ch) != std::u32string_view::npos) ++x;
    while (end > x && junk.find(s.cell(end - 1, y).ch) != std::u32string_view::npos) --end;
    return s.text(x, y, end - x);
}

// A box whose last row inside holds the "OK" button: the main window has none.
inline std::optional<MessageBox> messageBox(const PtySession& s, Origin o = {}) {
    for (int y = o.y; y < o.y + 25; ++y)
        for (int x = o.x; x < o.x + 80; ++x) {
            if (s.cell(x, y).ch != U'┌') continue;
            int right = x + 1, bottom = y + 1;
            while (right < o.x + 80 && s.cell(right, y).ch != U'┐') ++right;
            while (bottom < o.y + 25 && s.cell(x, bottom).ch != U'└') ++bottom;
            if (right >= o.x + 80 || bottom >= o.y + 25 || bottom - y < 4 || s.cell(right, bottom).ch != U'┘') continue;
            const int inside = right - x - 1;
            if (s.text(x + 1, bottom - 1, inside).find("OK") == std::string::npos) continue;
            MessageBox box;
            box.title = trimmedText(s, x + 1, y, inside, U" ─");
            for (int row = y + 2; row < bottom - 2; ++row) box.lines.push_back(trimmedText(s, x + 1, row, inside));
            return box;
        }
    return std::nullopt;
}

// Dice being rolled: in a game, and no shutter has the focus yet.
inline bool rolling(const PtySession& s, Origin o = {}) { return inGame(s, o) && !focusedShutter(s, o); }

// Waits until the roll is over: a shutter has the focus and the dice have not
// changed for more than `still`.
inline bool waitRollOver(PtySession& s, Origin o = {}, milliseconds timeout = milliseconds(30000),
                         milliseconds still = milliseconds(600)) {
    using Clock = std::chrono::steady_clock;
    std::string last = dice(s, o);
    auto since = Clock::now();
    return s.waitUntil(
        [&] {
            const std::string now = dice(s, o);
            if (now != last) {
                last = now;
                since = Clock::now();
            }
            return focusedShutter(s, o) && Clock::now() - since > still;
        },
        timeout);
}

// The window's picture of the screen, made headless: 25 rows of glyphs, then
// 25 rows of attributes (background * 16 + foreground, two hex digits a cell).
struct Golden {
    std::vector<std::u32string> glyphs;
    std::vector<std::array<int, 80>> attrs;
};

inline std::u32string fromUtf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        char32_t u = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < n && i + k < s.size(); ++k) u = (u << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += u;
        i += std::size_t(n);
    }
    return out;
}

inline std::optional<Golden> readGolden(const std::string& path) {
    std::ifstream f(path);
    if (!f) return std::nullopt;
    Golden g;
    std::string line;
    while (g.glyphs.size() < 25 && std::getline(f, line)) g.glyphs.push_back(fromUtf8(line));
    std::getline(f, line);  // the blank line between
    while (g.attrs.size() < 25 && std::getline(f, line)) {
        std::array<int, 80> row{};
        for (std::size_t x = 0; x < 80 && 2 * x + 1 < line.size(); ++x)
            row[x] = std::stoi(line.substr(2 * x, 2), nullptr, 16);
        g.attrs.push_back(row);
    }
    if (g.glyphs.size() != 25 || g.attrs.size() != 25) return std::nullopt;
    return g;
}

// Text-mode colour n as the terminal's palette index, and back.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int ansiOf(int dos) { return kAnsiOf[dos & 7] + (dos >= 8 ? 8 : 0); }
constexpr int dosOf(int ansi) {
    for (int n = 0; n < 8; ++n)
        if (kAnsiOf[n] == (ansi & 7)) return n + (ansi >= 8 ? 8 : 0);
    return 0;
}

}  // namespace e2e::board
