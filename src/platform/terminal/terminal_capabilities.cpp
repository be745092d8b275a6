// Alone with term.h, which defines a macro for every capability's long name.
#include "platform/terminal/terminal_capabilities.h"

#include <cstring>
#include <unistd.h>

#include <curses.h>
#include <term.h>

namespace platform::terminal {

namespace {

// Without the padding ("$<5>"): the pseudo-terminals and emulators of today need none.
std::string unpadded(const char* s) {
    std::string out;
    if (!s) return out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            // The loop's ++p then steps past the '>', so "ab$<5>c" gives "abc". A "$<" that is
            // never closed stays as ordinary text.
            if (const char* end = std::strchr(p, '>')) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string text(const char* name) {
    const char* s = ::tigetstr(name);
    // tigetstr gives null for a missing capability and -1 for a name that is no string capability;
    // both become empty.
    if (!s || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

}  // namespace

std::optional<Capabilities> Capabilities::load(const char* term) {
    int err = 0;
    // With &err given, setupterm reports failure here instead of printing a message and ending the
    // process.
    if (::setupterm(term, STDOUT_FILENO, &err) != OK || err != 1) return std::nullopt;
    Capabilities c;
    for (auto [field, name] : {std::pair{&c.clear, "clear"},
                               {&c.cr, "cr"},
                               {&c.cuf1, "cuf1"},
                               {&c.cub1, "cub1"},
                               {&c.cuu1, "cuu1"},
                               {&c.cud1, "cud1"},
                               {&c.sgr0, "sgr0"},
                               {&c.bold, "bold"},
                               {&c.rev, "rev"},
                               {&c.smacs, "smacs"},
                               {&c.rmacs, "rmacs"},
                               {&c.enacs, "enacs"},
                               {&c.acsc, "acsc"},
                               {&c.smcup, "smcup"},
                               {&c.rmcup, "rmcup"},
                               {&c.civis, "civis"},
                               {&c.cnorm, "cnorm"}})
        *field = unpadded(text(name).c_str());
    // Kept raw, since param() removes the padding only after the parameters are in.
    for (auto [field, name] : {std::pair{&c.cup, "cup"},
                               {&c.hpa, "hpa"},
                               {&c.vpa, "vpa"},
                               {&c.cuf, "cuf"},
                               {&c.cub, "cub"},
                               {&c.cuu, "cuu"},
                               {&c.cud, "cud"},
                               {&c.setaf, "setaf"},
                               {&c.setab, "setab"},
                               {&c.rep, "rep"}})
        *field = text(name);
    // Above 0 only when set: tigetflag gives 0 when absent and -1 for a name that is no flag.
    c.autoMargins = ::tigetflag("am") > 0;
    c.lateWrap = ::tigetflag("xenl") > 0;
    c.eraseInColour = ::tigetflag("bce") > 0;
    const int colours = ::tigetnum("colors");
    // Eight colours without setab count as 0, so colours > 0 promises the renderer both strings.
    c.colours = colours > 0 && !c.setaf.empty() && !c.setab.empty() ? colours : 0;
    // A missing number comes back negative, which leaves the default of 80 or 24.
    if (const int n = ::tigetnum("cols"); n > 0) c.cols = n;
    if (const int n = ::tigetnum("lines"); n > 0) c.rows = n;
    ::del_curterm(cur_term);
    // The fields are copies, so they outlive the description just freed.
    return c;
}

std::string Capabilities::param(const std::string& cap, int a, int b) {
    if (cap.empty()) return {};
    // Parameters go in terminfo's order, so cup takes the row first: "\e[%i%p1%d;%p2%dH" with 4
    // and 9 gives "\e[5;10H", as %i counts from 1. The result is copied because tiparm reuses its
    // buffer.
    return unpadded(::tiparm(cap.c_str(), a, b));
}

}  // namespace platform::terminal
