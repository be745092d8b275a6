// The forms engine's description of the screen on a small window of its own: the names its
// program gives, what is left out, and the message box over it.
#include <gtest/gtest.h>

#include "test_form.h"
#include "description_text.h"

namespace platform {
namespace {

using test::nodeLines;
using test::TestForm;

TEST(Description, TheProgramsNamesReplaceCaptionsAndAnEmptyNameLeavesAControlOut) {
    TestForm t;
    t.hl.listen(true);
    t.f.accessibleName = [](const Control& c) -> std::optional<Text> {
        if (c.name == "ok") return Text("Oui, d'accord");
        if (c.name == "opt" && c.Index == 2) return Text();
        return std::nullopt;
    };
    t.b->Enabled = False;
    t.f.Refresh();
    EXPECT_EQ(
        nodeLines(*t.hl.description),
        (std::vector<std::string>{R"(Window  "TEST" 10,5 40x10)", R"(Button ok "Oui, d'accord" Alt+o 12,7 10x3 in )",
                                  R"(Button no "Non" Alt+n focused 23,7 10x3 in )",
                                  R"(Option opt(1) "Alpha" Alt+a selected 12,11 10x1 in )"}));
    // Nothing is described while nobody asks.
    t.hl.listen(false);
    const int before = t.hl.descriptions;
    t.f.Refresh();
    EXPECT_EQ(t.hl.descriptions, before);
}

TEST(Description, OptionsAreNamedAsAGroupAndTheProgramMarksTheCurrentControl) {
    TestForm t;
    t.hl.listen(true);
    t.f.optionsName = "Choix";
    t.f.accessibleCurrent = [](const Control& c) { return c.name == "opt" && c.Index == 2; };
    t.f.Refresh();
    std::vector<std::string> marks;
    for (const Description::Node& n : t.hl.description->nodes)
        if (n.role == Description::Role::Option)
            marks.push_back(n.id + " " + toUtf8(n.group) + (n.current ? " current" : ""));
    EXPECT_EQ(marks, (std::vector<std::string>{"opt(1) Choix", "opt(2) Choix current"}));
}

}  // namespace
}  // namespace platform
