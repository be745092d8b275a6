// vantelo: the dice game in the terminal.
#include <cstdio>
#include <string>

#include "platform/sound/alsa_speaker.h"
#include "platform/terminal/terminal_backend.h"
#include "shell/programme.h"

int main() {
    platform::TerminalBackend::useLocale();
    if (auto why = platform::TerminalBackend::unusable()) {
        std::fprintf(stderr, "vantelo: %s\n", why->c_str());
        return 1;
    }
    platform::AlsaSpeaker speaker;
    platform::TerminalBackend terminal([&](double hz, int64_t ns) { speaker.play(hz, ns); });
    // The message goes under the shell's prompt, not into the game's screen.
    const int status = vantelo::executerProgramme(terminal, [&](const std::string& why) {
        terminal.restore();
        std::fprintf(stderr, "vantelo: %s\n", why.c_str());
    });
    terminal.restore();
    return status;
}
