// vantelo: the dice game in the terminal.
#include <cstdio>

#include "platform/application.h"
#include "platform/failure.h"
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
    platform::Application app(terminal);
    vantelo::Programme programme(app);
    int status = 0;
    try {
        status = programme.executer();
    } catch (const platform::ProgramEnd& e) {
        // Ended before the event loop ran (at the notice of a terminal too small).
        status = e.status;
    } catch (const platform::PlatformFailure& e) {
        terminal.restore();
        std::fprintf(stderr, "vantelo: %s\n", e.what());
        return 1;
    }
    terminal.restore();
    return status;
}
