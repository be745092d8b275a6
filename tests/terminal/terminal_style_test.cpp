// How attributes and glyphs fall back on poorer terminals.
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/terminal/terminal_messages.h"
#include "platform/terminal/terminal_style.h"

using platform::attr;
using namespace platform::terminal;

namespace {

struct StyleCase {
    uint8_t attribute;
    int colours;
    CursesStyle expected;
};

class CursesStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(CursesStyleTest, MapsTheTextModePalette) {
    const StyleCase& c = GetParam();
    EXPECT_EQ(cursesStyle(c.attribute, c.colours), c.expected);
}

// Curses numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
INSTANTIATE_TEST_SUITE_P(
    Palette, CursesStyleTest,
    ::testing::Values(StyleCase{attr(0, 7), 256, {7, 0, false, false}},
                      StyleCase{attr(1, 14), 256, {11, 4, false, false}},  // yellow on blue
                      StyleCase{attr(12, 1), 16, {4, 9, false, false}},    // bright background kept
                      StyleCase{attr(3, 6), 16, {3, 6, false, false}},     // brown on cyan
                      StyleCase{attr(1, 14), 8, {3, 4, true, false}},      // bright fore: bold
                      StyleCase{attr(12, 1), 8, {4, 1, false, false}},     // bright back: dark twin
                      StyleCase{attr(15, 8), 8, {0, 7, true, false}},
                      StyleCase{attr(0, 7), 0, {7, 0, false, false}},
                      StyleCase{attr(1, 15), 0, {7, 0, true, true}},      // no colour: reverse
                      StyleCase{attr(7, 0), 0, {7, 0, false, true}}));

TEST(AcsFor, BoxDrawingOfCodePage850) {
    struct {
        char32_t u;
        Acs acs;
    } cases[] = {
        {U'─', Acs::HLine},    {U'═', Acs::HLine},    {U'│', Acs::VLine},    {U'║', Acs::VLine},
        {U'┌', Acs::ULCorner}, {U'╔', Acs::ULCorner}, {U'┐', Acs::URCorner}, {U'╗', Acs::URCorner},
        {U'└', Acs::LLCorner}, {U'╚', Acs::LLCorner}, {U'┘', Acs::LRCorner}, {U'╝', Acs::LRCorner},
        {U'├', Acs::LTee},     {U'╠', Acs::LTee},     {U'┤', Acs::RTee},     {U'╣', Acs::RTee},
        {U'┬', Acs::TTee},     {U'╦', Acs::TTee},     {U'┴', Acs::BTee},     {U'╩', Acs::BTee},
        {U'┼', Acs::Plus},     {U'╬', Acs::Plus},     {U'░', Acs::Board},    {U'▓', Acs::Board},
        {U'█', Acs::Block},    {U'■', Acs::Block},    {U'▀', Acs::None},     {U'é', Acs::None},
        {U'A', Acs::None},
    };
    for (const auto& c : cases) EXPECT_EQ(acsFor(c.u), c.acs) << std::hex << uint32_t(c.u);
}

TEST(TooSmallLines, OneLineWhenItFitsElseBetweenPhrases) {
    EXPECT_EQ(tooSmallLines(70, 20, true),
              std::vector<std::string>{"Agrandissez le terminal : 80 × 25 au moins (actuellement 70 × 20)"});
    EXPECT_EQ(tooSmallLines(60, 20, false),
              (std::vector<std::string>{"Agrandissez le terminal : 80 x 25 au moins", "(actuellement 60 x 20)"}));
    EXPECT_EQ(tooSmallLines(20, 5, true),
              (std::vector<std::string>{"Agrandissez le termi", "80 × 25 au moins", "(actuellement 20 × 5"}));
}

TEST(Localised, AsciiOutsideUtf8) {
    EXPECT_EQ(localised("Règle « dumb » définie", false), "Regle < dumb > definie");
    EXPECT_EQ(localised("Règle", true), "Règle");
}

}  // namespace
