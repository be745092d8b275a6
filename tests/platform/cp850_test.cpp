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

}  // namespace
}  // namespace platform
