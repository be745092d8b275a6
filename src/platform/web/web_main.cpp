// vantelo in a browser page: the game on the web backend. The page learns how it ended;
// an end clears the screen to the desktop, a failure leaves the picture it failed on.
#include <string>

#include "platform/web/web_backend.h"
#include "shell/programme.h"

extern "C" {
void vt_end(int status);
void vt_fail(const char* message);
}

int main() {
    bool failed = false;
    platform::WebBackend web;
    const int status = vantelo::executerProgramme(web, [&](const std::string& why) {
        failed = true;
        vt_fail(why.c_str());
    });
    if (!failed) {
        web.presentDesktop();
        vt_end(status);
    }
    return status;
}
