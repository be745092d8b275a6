// The terminal's own texts: the notice of a terminal too small, and messages for the locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/terminal_messages.h"

using namespace platform::terminal;

namespace {

TEST(TooSmallLines, FrenchThenEnglishJoinedWhereTheyFit) {
    using platform::fromUtf8;
    auto lines = [](std::initializer_list<const char*> utf8) {
        std::vector<std::string> v;
        for (const char* l : utf8) v.push_back(fromUtf8(l));
        return v;
    };
    EXPECT_EQ(
        tooSmallLines(79, 20, 24),
        lines({"Agrandissez le terminal : 80 × 24 au moins (actuellement 79 × 20)", "Pour quitter : Ctrl+C, Échap ou q",
               "", "Enlarge the terminal to at least 80 × 24 (now 79 × 20)", "To quit: Ctrl+C, Esc or q"}));
    // 80 x 25 when row 0 must show; phrases on lines of their own where a line is too short.
    EXPECT_EQ(tooSmallLines(60, 24, 25),
              lines({"Agrandissez le terminal : 80 × 25 au moins", "(actuellement 60 × 24)",
                     "Pour quitter : Ctrl+C, Échap ou q", "", "Enlarge the terminal to at least 80 × 25 (now 60 × 24)",
                     "To quit: Ctrl+C, Esc or q"}));
    // No blank line between them without room; too long a phrase is cut.
    EXPECT_EQ(tooSmallLines(20, 8, 24), lines({"Agrandissez le termi", "80 × 24 au moins", "(actuellement 20 × 8",
                                               "Pour quitter :", "Ctrl+C, Échap ou q", "Enlarge the terminal",
                                               "to at least 80 × 24", "(now 20 × 8)", "To quit:", "Ctrl+C, Esc or q"}));
}

TEST(Localised, AsciiOutsideUtf8) {
    EXPECT_EQ(localised("Règle « dumb » définie", false), "Regle < dumb > definie");
    EXPECT_EQ(localised("Règle", true), "Règle");
}

}  // namespace
