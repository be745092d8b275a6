// What a terminal can do, as its terminfo description says: the strings the
// renderer writes, and the few facts that decide how it draws.
#pragma once
#include <optional>
#include <string>

namespace platform::terminal {

struct Capabilities {
    // Plain strings, without their padding; empty where the terminal has none.
    std::string clear, cr, cuf1, cub1, cuu1, cud1;
    std::string sgr0, bold, rev;
    std::string smacs, rmacs, enacs, acsc;
    std::string smcup, rmcup, civis, cnorm;
    // Strings with parameters, as terminfo writes them; see param().
    std::string cup, hpa, vpa, cuf, cub, cuu, cud, setaf, setab;
    std::string rep;             // character %p1 written %p2 times in all
    bool autoMargins = false;    // am: writing the last column moves on to the next row
    bool lateWrap = false;       // xenl: ... only once the next character comes
    bool eraseInColour = false;  // bce: erasing fills with the current background
    int colours = 0;             // 0 without setaf and setab
    int cols = 80, rows = 24;    // the description's own size, for want of the kernel's

    // The description of terminal `term` (nullptr: $TERM); nullopt when there is none.
    static std::optional<Capabilities> load(const char* term = nullptr);

    // A string with its parameters put in, padding removed; empty when `cap` is.
    static std::string param(const std::string& cap, int a, int b = 0);
};

}  // namespace platform::terminal
