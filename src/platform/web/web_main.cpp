// vantelo in a browser page: the game on the web backend. The page learns how it ended.
#include <exception>

#include "platform/application.h"
#include "platform/failure.h"
#include "platform/web/web_backend.h"
#include "shell/programme.h"

extern "C" {
void vt_end(int status);
void vt_fail(const char* message);
}

int main() {
    try {
        platform::WebBackend web;
        platform::Application app(web);
        vantelo::Programme programme(app);
        const int status = programme.executer();
        vt_end(status);
        return status;
    } catch (const platform::ProgramEnd& e) {
        vt_end(e.status);
        return e.status;
    } catch (const std::exception& e) {
        vt_fail(e.what());
    } catch (...) {
        vt_fail("unknown failure");
    }
    return 1;
}
