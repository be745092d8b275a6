// vantelo in a browser page: the game on the web backend. The page learns how it ended;
// an end clears the screen to the desktop, a failure leaves the picture it failed on.
#include <emscripten/eventloop.h>

#include <string>

#include "platform/failure.h"
#include "platform/web/web_backend.h"
#include "shell/programme.h"

extern "C" {
void vt_end(int status);
void vt_fail(const char* message);
}

namespace {

platform::WebBackend* web = nullptr;

void ended(int status) {
    web->presentDesktop();
    vt_end(status);
}

}  // namespace

// Nothing unwinds in this build: the program stops where it ends or fails, once the page
// has heard it, and its stack is dropped back to the browser's event loop (page.js).
namespace platform {

void endProgram(int status) {
    ended(status);
    emscripten_unwind_to_js_event_loop();
}

void fail(const std::string& message) {
    vt_fail(message.c_str());
    emscripten_unwind_to_js_event_loop();
}

}  // namespace platform

int main() {
    platform::WebBackend backend;
    web = &backend;
    const int status = vantelo::executerProgramme(backend, platform::fail);
    ended(status);
    return status;
}
