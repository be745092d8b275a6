// Code page 850: every byte's glyph and plain fallback, and the texts converted at compile time.
#include <gtest/gtest.h>

#include "platform/cp850.h"

namespace platform {
namespace {

TEST(Cp850, EveryByteHasAGlyphAndAPlainFallback) {
    for (int b = 0; b < 256; ++b) {
        EXPECT_NE(kCp850[b].ascii, 0) << b;
        if (b != '?' && b != 0xA8) {
            EXPECT_NE(kCp850[b].ascii, '?') << b;  // only ¿ falls back to '?'
        }
        EXPECT_GE(kCp850[b].ascii, ' ');
        EXPECT_LT(kCp850[b].ascii, 127);
    }
    EXPECT_EQ(std::string_view(cp<"Règle">()), "R\x8Agle");
    EXPECT_EQ(Text("Dés"_cp), "D\x82s");
    EXPECT_EQ(Text("Joueur n°"_cp), "Joueur n\xF8");
    EXPECT_EQ(Text("Temps écoulé"_cp),
              "Temps \x82"
              "coul\x82");
    EXPECT_EQ(toUtf8(Text("Août Février Décembre RÉALISATION"_cp)), "Août Février Décembre RÉALISATION");
    EXPECT_EQ(fromUtf8("Règle"), Text("Règle"_cp));
    for (int b = 128; b < 256; ++b) EXPECT_EQ(unicodeToCp850(kCp850[b].unicode), b) << b;
    EXPECT_EQ(kCp850[0xC4].ascii, '-');
    EXPECT_EQ(kCp850[0x82].ascii, 'e');
}

// A text keeps its control bytes as controls; the screen shows their glyphs. One, two and
// three bytes of UTF-8 a character, and four for what lies beyond code page 850.
TEST(Cp850, TextsAndGlyphsInUtf8) {
    const Text mixed =
        "a\n\x82\xCD\x01"
        "z";
    EXPECT_EQ(toUtf8(mixed), "a\né═\x01z");
    EXPECT_EQ(glyphsToUtf8(mixed), "a◙é═☺z");
    EXPECT_EQ(toUtf8(Text()), "");
    std::string out = "x";
    for (char32_t u : {U'A', U'é', U'═', U'\U0001F3B2'}) appendUtf8(out, u);
    EXPECT_EQ(out, "xAé═🎲");
}

}  // namespace
}  // namespace platform
