// How attributes and glyphs fall back on poorer terminals.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "platform/screen.h"
#include "platform/terminal/terminal_style.h"

using platform::attr;
using namespace platform::terminal;

namespace {

// One row of the palette table: a text-mode attribute, the terminal's colour count and the style
// expected from the pair.
struct StyleCase {
    uint8_t attribute;
    // Zero stands for a terminal without colour, where the rows expect 7 on 0 and leave the
    // difference to bold and reverse.
    int colours;
    // Foreground, background, bold, reverse, in that order, whereas attr() takes the background
    // first: attr(1, 14) on 256 colours gives {11, 4, false, false}.
    AnsiStyle expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StyleCase. Without the int cast the uint8_t would print as a character; without std::dec, 16
// colours would read as 10.
void PrintTo(const StyleCase& c, std::ostream* os) {
    *os << "attribute 0x" << std::hex << int(c.attribute) << std::dec << " on " << c.colours << " colours";
}

class AnsiStyleTest : public ::testing::TestWithParam<StyleCase> {};

// Red and blue trade places between the two numberings, so attr(12, 1) on 16 colours becomes 4 on
// 9. With 8 colours the background drops to 1, while a bright foreground such as 14 becomes 3 plus
// bold.
TEST_P(AnsiStyleTest, MapsTheTextModePalette) {
    const StyleCase& c = GetParam();
    EXPECT_EQ(ansiStyle(c.attribute, c.colours), c.expected);
}

// ANSI numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
INSTANTIATE_TEST_SUITE_P(Palette, AnsiStyleTest,
                         ::testing::Values(StyleCase{attr(0, 7), 256, {7, 0, false, false}},
                                           StyleCase{attr(1, 14), 256, {11, 4, false, false}},  // yellow on blue
                                           StyleCase{attr(12, 1), 16, {4, 9, false, false}},  // bright background kept
                                           StyleCase{attr(3, 6), 16, {3, 6, false, false}},   // brown on cyan
                                           StyleCase{attr(1, 14), 8, {3, 4, true, false}},    // bright fore: bold
                                           StyleCase{attr(12, 1), 8, {4, 1, false, false}},   // bright back: dark twin
                                           StyleCase{attr(15, 8), 8, {0, 7, true, false}},
                                           StyleCase{attr(0, 7), 0, {7, 0, false, false}},
                                           StyleCase{attr(1, 15), 0, {7, 0, true, true}},  // no colour: reverse
                                           StyleCase{attr(7, 0), 0, {7, 0, false, true}}),
                         [](const auto& p) {
                             char name[32];
                             // Test names must be unique and hold only letters, digits and
                             // underscores. The colour count is needed because attr(1, 14) occurs
                             // with both 256 and 8.
                             std::snprintf(name, sizeof name, "attr%02X_colours%d", p.param.attribute, p.param.colours);
                             return std::string(name);
                         });

// Single and double lines share one glyph, and characters with no counterpart, such as the half
// block, give None.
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
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed hexadecimal code point
    // tells which character failed.
    for (const auto& c : cases) EXPECT_EQ(acsFor(c.u), c.acs) << std::hex << uint32_t(c.u);
}

}  // namespace
