// libFuzzer target for the whole game: terminal bytes, decoded as the terminal backend
// decodes them, drive the forms engine and the game on the headless platform.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/forms/application.h"
#include "platform/failure.h"
#include "platform/headless/headless.h"
#include "platform/terminal/input_decoder.h"
#include "shell/programme.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "game fuzz: %s\n", what);
    std::abort();
}

struct Run {
    platform::HeadlessBackend hl;
    platform::Application app{hl};
    vantelo::Programme prog{app};
    int boxes = 0;

    Run() {
        // A box the input never closes is closed for it, so that every input finishes.
        hl.onStarved = [this](platform::HeadlessBackend& h) {
            if (++boxes > 1000) fail("too many message boxes");
            picture();
            h.key(platform::Key::Enter);
        };
        prog.demarrer();
        // Redrawing the whole screen after every event and twice per dice frame was nearly
        // all the time an input took, ninety-five parts in a hundred. The state an input
        // ends in and each box it opens are drawn; the fuzzer's other inputs end elsewhere.
        hl.showPictures(false);
    }

    void picture() {
        hl.showPictures(true);
        app.redrawScreen();
        hl.showPictures(false);
    }

    void check() {
        vantelo::Jeu& j = prog.jeu;
        vantelo::Fenetre& f = prog.fenetre;
        if (j.partieEnCours != 0 && j.partieEnCours != 1) fail("partieEnCours");
        int selected = 0;
        for (int16_t k = 1; k <= 4; ++k) selected += f.cdoJ(k).Value ? 1 : 0;
        if (selected != 1) fail("option group");
        if (j.gagnant != 0) fail("a winner left over");
        if (j.partieEnCours == 1) {
            double p = platform::Machine::Val(f.etiNumJoueur.Caption);
            if (p < 1 || p > j.nbJoueurs) fail("current player outside the game");
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run run;
    platform::terminal::InputDecoder decoder(true);
    int64_t t = run.hl.now();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        // Cut the input into reads of a few bytes, 10 ms apart.
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t n = 1 + (static_cast<uint8_t>(bytes[at]) % 7);
            decoder.feed(bytes.substr(at, n), t);
            at += n;
            t += 10'000'000;
            while (auto e = decoder.next(t)) {
                if (e->type == platform::InputEvent::Type::Mouse &&
                    (e->mouse.x >= platform::kScreenWidth || e->mouse.y >= platform::kScreenHeight))
                    continue;
                run.hl.push(*e);
                run.app.runUntil(run.hl.now());
                run.check();
                if (!run.prog.fenetre.Vantelo.loaded) return 0;
            }
            if (run.hl.now() < t)
                run.app.runUntil(t);
            else
                t = run.hl.now();
        }
        run.picture();
    } catch (const platform::ProgramEnd&) {
        // Quitting is one of the things the input may do.
    } catch (const platform::PlatformFailure& e) {
        std::fprintf(stderr, "platform failure: %s\n", e.what());
        std::abort();
    }
    return 0;
}
