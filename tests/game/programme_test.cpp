// The program as both front ends start it: its exit status, and what a failure reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/headless/headless.h"
#include "shell/programme.h"

namespace vantelo::test {
namespace {

struct Fin {
    const char* nom;
    std::function<void(platform::HeadlessBackend&)> script;
    int statut;
    std::string message;  // what the front end is told, empty when nothing failed
};

TEST(ExecuterProgramme, EndsWithTheStatusOfTheWayOut) {
    const Fin cas[] = {
        {"Alt+Q", [](platform::HeadlessBackend& h) { h.alt('q'); }, 0, ""},
        {"Ctrl+C", [](platform::HeadlessBackend& h) { h.breakAt(h.now() + 1'000'000'000); }, 130, ""},
        // The rules box waits for a key that never comes: the backend fails.
        {"failure", [](platform::HeadlessBackend& h) { h.alt('r'); }, 1, "no scripted input left for a modal box"},
    };
    for (const Fin& c : cas) {
        platform::HeadlessBackend hl;
        c.script(hl);
        std::string dit;
        int appels = 0;
        const int statut = executerProgramme(hl, [&](const std::string& m) {
            dit = m;
            ++appels;
        });
        EXPECT_EQ(statut, c.statut) << c.nom;
        EXPECT_EQ(dit, c.message) << c.nom;
        EXPECT_EQ(appels, c.message.empty() ? 0 : 1) << c.nom;
    }
}

}  // namespace
}  // namespace vantelo::test
