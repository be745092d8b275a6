// A small program on the terminal backend alone, for its end-to-end tests:
// a fixed picture, the local time on row 21 and the last events it got on row 22. 'q' quits, 's' sleeps
// 600 ms as a long handler would, 'h' swaps its top row for the desktop's and back.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/cp850.h"
#include "platform/failure.h"
#include "platform/forms/render.h"
#include "platform/terminal/terminal_backend.h"

using namespace platform;

namespace {

// Draws a fixed picture of accented text, block characters and boxes, then loops over it: run
// rewrites the two status rows, presents the screen, waits for an event and records its
// description. The history holds at most three entries, newest first, while the count goes on
// rising with each event.
Screen picture() {
    Screen s;
    s.fill({0, 0, kScreenWidth, kScreenHeight}, ' ', attr(1, 7));
    s.box({0, 0, kScreenWidth, kScreenHeight}, attr(1, 15), Screen::Line::Double);
    s.text(2, 2, "Règle"_cp.view(), attr(1, 14));
    s.text(2, 3, "Dés"_cp.view(), attr(4, 15));
    s.text(2, 4, "Joueur n°"_cp.view(), attr(7, 0));
    s.text(2, 5, "Temps écoulé"_cp.view(), attr(12, 1));
    s.text(2, 6, "░▒▓█■"_cp.view(), attr(1, 7));
    s.box({40, 2, 20, 5}, attr(3, 0));
    s.text(42, 4, "Boîte"_cp.view(), attr(3, 0));
    return s;
}

// A plain character gets the word "touche", and modifiers take its place: a gives "touche a", ctrl
// with a gives "ctrl+a". The modifiers keep a fixed order, so the same combination always reads
// the same.
std::string describeKey(const KeyEvent& k) {
    std::string mods = std::string(k.ctrl ? "ctrl+" : "") + (k.alt ? "alt+" : "") + (k.shift ? "shift+" : "");
    switch (k.key) {
    case Key::Char: return (mods.empty() ? "touche " : mods) + std::string(1, char(k.ch));
    case Key::Escape: return mods + "esc";
    case Key::Enter: return mods + "entree";
    case Key::Tab: return mods + "tab";
    case Key::Up: return mods + "haut";
    case Key::Down: return mods + "bas";
    default: return mods + "key#" + std::to_string(int(k.key));
    }
}

std::string describe(const InputEvent& e) {
    if (e.type == InputEvent::Type::Key) return describeKey(e.key);
    const MouseEvent& m = e.mouse;
    const char* what = m.action == MouseEvent::Action::Press     ? "press"
                       : m.action == MouseEvent::Action::Release ? "release"
                       : m.action == MouseEvent::Action::Move    ? "move"
                       : m.action == MouseEvent::Action::WheelUp ? "wheelup"
                                                                 : "wheeldown";
    return std::string(what) + " " + std::to_string(m.button) + " at " + std::to_string(m.x) + "," +
           std::to_string(m.y);
}

int run(TerminalBackend& backend) {
    Screen screen = picture();
    // An untouched copy, from which 'h' restores the top row.
    const Screen framed = screen;
    std::deque<std::string> history;
    int count = 0;
    for (;;) {
        std::string line = "Dernier : ";
        if (history.empty()) line += "aucun";
        for (std::size_t i = 0; i < history.size(); ++i) line += (i ? " | " : "") + history[i];
        line += " (" + std::to_string(count) + ")";
        // Whole minutes, then the remainder within a day of 1440: 5,400,000,000,000 ns are 90
        // minutes, shown as 01:30.
        const int64_t minutes = backend.nowNs() / 60'000'000'000 % (24 * 60);
        char clock[32];
        std::snprintf(clock, sizeof clock, "Heure locale : %02d:%02d", int(minutes / 60), int(minutes % 60));
        screen.text(2, 21, clock, attr(1, 15));
        // Clears what a longer line left behind before the new one is written.
        screen.fill({2, 22, 76, 1}, ' ', attr(1, 15));
        screen.text(2, 22, line, attr(1, 15));
        backend.present(screen);

        // The wait ends after one second even without input, so the clock is redrawn; such a round
        // is not counted as an event.
        auto e = backend.waitInput(backend.nowNs() + 1'000'000'000);
        if (!e) continue;
        ++count;
        // With Alt held, these letters are only recorded: alt+q does not quit.
        if (e->type == InputEvent::Type::Key && e->key.key == Key::Char && !e->key.alt) {
            if (e->key.ch == 'q') return 0;
            if (e->key.ch == 's') {
                // The entry becomes visible only after the sleep, at the next present. The
                // continue below keeps the key itself out of the history.
                history.push_front("dors");
                backend.sleepUntilNs(backend.nowNs() + 600'000'000);
                if (history.size() > 3) history.pop_back();
                continue;
            }
            if (e->key.ch == 'h') {
                // The row's present content decides the direction, so no separate flag is kept;
                // the key is then recorded like others.
                const bool desktop = desktopOnly(screen, 0);
                for (int x = 0; x < kScreenWidth; ++x)
                    screen.at(x, 0) = desktop ? framed.at(x, 0) : Cell{look::kDesktopChar, look::kDesktop};
            }
        }
        history.push_front(describe(*e));
        if (history.size() > 3) history.pop_back();
    }
}
}  // namespace

int main() {
    TerminalBackend::useLocale();
    // Asked before a backend exists, so the reason goes to stderr as ordinary text.
    if (auto why = TerminalBackend::unusable()) {
        std::fprintf(stderr, "demo_terminal: %s\n", why->c_str());
        return 1;
    }
    // Declared outside the try block, so it is still alive in the handler and is destroyed on
    // either return.
    TerminalBackend backend;
    try {
        return run(backend);
    } catch (const ProgramEnd& e) {
        return e.status;
    }
}
