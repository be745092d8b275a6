// Alone in its file: term.h defines a macro for every terminfo capability name.
#include <cstdlib>
#include <unistd.h>

#include "platform/terminal/terminal_check.h"
#include "platform/terminal/terminal_messages.h"

#include <curses.h>
#include <term.h>

namespace platform::terminal {

std::optional<std::string> whyUnusable(bool utf8) {
    auto say = [utf8](const std::string& s) { return localised(s, utf8); };
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        return say("VANTELO doit être lancé dans un terminal / VANTELO needs a terminal on stdin and stdout");
    const char* term = std::getenv("TERM");
    if (!term || !*term) return say("La variable TERM n'est pas définie / TERM is not set");
    const std::string name = term;
    if (name == "dumb") return say("Le terminal « dumb » ne peut pas afficher VANTELO / TERM=dumb cannot show VANTELO");
    int err = 0;
    if (::setupterm(term, STDOUT_FILENO, &err) != OK || err != 1)
        return say("Type de terminal inconnu : TERM=" + name + " / unknown terminal type");
    // A terminal that cannot place the cursor cannot draw a screen either.
    const char* cup = ::tigetstr("cup");
    const bool hardcopy = ::tigetflag("hc") > 0;
    ::del_curterm(cur_term);
    if (!cup || cup == reinterpret_cast<char*>(-1) || hardcopy)
        return say("Le terminal TERM=" + name +
                   " ne sait pas placer le curseur / this terminal cannot move the cursor");
    return std::nullopt;
}

}  // namespace platform::terminal
