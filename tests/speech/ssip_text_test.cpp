/*
 * Compares the exact bytes ssipData makes of a text with those expected on the wire. LF, CR and CR
 * LF each become one CR LF, a dot that starts a line is doubled, and other control characters turn
 * into spaces. A line with a single dot then closes the data, even for an empty text.
 */
#include "platform/speech/ssip_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using platform::speech::ssipData;

struct Case {
    const char* name;
    std::string text;
    std::string data;  // as it goes on the wire, end marker included
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SsipData : public ::testing::TestWithParam<Case> {};

TEST_P(SsipData, CannotEndTheDataEarlyNorCarryACommand) { EXPECT_EQ(ssipData(GetParam().text), GetParam().data); }

// In ALoneDotLine the middle line goes out as "..", so QUIT after it remains text. OtherControls
// gives its length, 9, because the string would otherwise stop at the NUL inside it. In
// ControlBeforeADot the control becomes a space, so the dot no longer starts the line and stays
// single.
INSTANTIATE_TEST_SUITE_P(
    Texts, SsipData,
    ::testing::Values(
        Case{"OneLine", "Joueur 1 : 4 et 5, total 9", "Joueur 1 : 4 et 5, total 9\r\n.\r\n"},
        Case{"Empty", "", "\r\n.\r\n"}, Case{"LinesApartByLf", "R\xC3\xA8gle\nLigne", "R\xC3\xA8gle\r\nLigne\r\n.\r\n"},
        Case{"ALoneDotLine", "a\n.\nQUIT", "a\r\n..\r\nQUIT\r\n.\r\n"},
        Case{"ALoneDotLineInCrLf", "a\r\n.\r\nSPEAK", "a\r\n..\r\nSPEAK\r\n.\r\n"},
        Case{"ALoneDotLineInCr", "a\r.\rb", "a\r\n..\r\nb\r\n.\r\n"}, Case{"OnlyADot", ".", "..\r\n.\r\n"},
        Case{"DotsStartingLines", "..a\n.b", "...a\r\n..b\r\n.\r\n"},
        Case{"DotsInsideALine", "a.\nb . c", "a.\r\nb . c\r\n.\r\n"}, Case{"EndsWithABreak", "a\r\n", "a\r\n\r\n.\r\n"},
        Case{"CrCrLf", "a\r\r\nb", "a\r\n\r\nb\r\n.\r\n"},
        Case{"OtherControls",
             std::string("a\tb\x01"
                         "c\x7f"
                         "d\0e",
                         9),
             "a b c d e\r\n.\r\n"},
        Case{"ControlBeforeADot", "\x01.", " .\r\n.\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
