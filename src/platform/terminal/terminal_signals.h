// Leaving the terminal usable whichever way the program goes: Ctrl+C, kill,
// hang-up, Ctrl+Z, a crash or exit(). Everything a handler does is async-signal-safe.
#pragma once
#include <string_view>
#include <termios.h>

namespace platform::terminal {

// Installs the handlers. SIGWINCH, and every SIGCONT (after Ctrl+Z or any other stop),
// each write one byte to `wakeFd`: 'W' for a resize, 'C' for a continue.
// `shellModes` are the tty modes to put back on the way out.
void installSignalHandlers(int wakeFd, const termios& shellModes);
// Puts the handlers found before installSignalHandlers back.
void removeSignalHandlers();

// From now on a signal leaves program mode by writing `leave` and setting the
// shell modes, and a continue comes back by setting `programModes` and writing `enter`;
// after a stop that did not leave (SIGSTOP), `resume` instead: what others may have
// changed without leaving the screen.
void enterProgramMode(const termios& programModes, std::string_view leave, std::string_view enter,
                      std::string_view resume);
// From now on the way out writes `leave` instead, program mode going on.
void leaveWith(std::string_view leave);
// The terminal is back in shell mode by the normal way: handlers only exit.
void leftProgramMode();

}  // namespace platform::terminal
