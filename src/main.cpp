// vantelo: the dice game in the terminal.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sound/alsa_speaker.h"
#include "platform/terminal/terminal_backend.h"
#include "shell/programme.h"

namespace {

bool remoteSession() {
    for (const char* name : {"SSH_CONNECTION", "SSH_TTY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

}  // namespace

int main() {
    platform::TerminalBackend::useLocale();
    if (auto why = platform::TerminalBackend::unusable()) {
        std::fprintf(stderr, "vantelo: %s\n", why->c_str());
        return 1;
    }
    // Over ssh the sound card is the server's, heard by nobody at the game: the terminal's
    // bell is the one sound that reaches the player.
    std::optional<platform::AlsaSpeaker> speaker;
    if (!remoteSession()) speaker.emplace();
    platform::TerminalBackend terminal([&](double hz, int64_t ns) {
        if (!speaker || !speaker->available()) return false;
        speaker->play(hz, ns);
        return true;
    });
    // The message goes under the shell's prompt, not into the game's screen.
    const int status = vantelo::executerProgramme(terminal, [&](const std::string& why) {
        terminal.restore();
        std::fprintf(stderr, "vantelo: %s\n", why.c_str());
    });
    terminal.restore();
    return status;
}
