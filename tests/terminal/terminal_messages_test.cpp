// The terminal's own texts: the notice of a terminal too small, and messages for the locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/terminal_messages.h"

using namespace platform::terminal;

namespace {

TEST(TooSmallLines, OneLineWhenItFitsElseBetweenPhrases) {
    using platform::fromUtf8;
    EXPECT_EQ(tooSmallLines(70, 20),
              std::vector<std::string>{fromUtf8("Agrandissez le terminal : 80 × 25 au moins (actuellement 70 × 20)")});
    EXPECT_EQ(tooSmallLines(60, 20), (std::vector<std::string>{fromUtf8("Agrandissez le terminal : 80 × 25 au moins"),
                                                               fromUtf8("(actuellement 60 × 20)")}));
    EXPECT_EQ(tooSmallLines(20, 5), (std::vector<std::string>{"Agrandissez le termi", fromUtf8("80 × 25 au moins"),
                                                              fromUtf8("(actuellement 20 × 5")}));
}

TEST(Localised, AsciiOutsideUtf8) {
    EXPECT_EQ(localised("Règle « dumb » définie", false), "Regle < dumb > definie");
    EXPECT_EQ(localised("Règle", true), "Règle");
}

}  // namespace
