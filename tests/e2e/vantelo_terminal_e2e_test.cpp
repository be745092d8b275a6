// VANTELO in the corners of terminal life: Ctrl+L and stops after foreign output, the rules
// by F1 and by Alt sent as the eighth bit, locales the system lacks, signals ignored by
// whoever started it, a terminal that reads nothing, the bell where no speaker is heard,
// a Latin-1 locale.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "vantelo_e2e.h"

using namespace e2e;
using namespace e2e::board;

namespace {

// Foreign output over the window, and what paints the window over it again.
struct Repaint {
    const char* name;
    std::function<void(PtySession&, const std::string& foreign)> act;
};
void PrintTo(const Repaint& r, std::ostream* os) { *os << r.name; }

class VanteloRepaint : public ::testing::TestWithParam<Repaint> {};

TEST_P(VanteloRepaint, PaintsOverForeignOutput) {
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    GetParam().act(s, "\x1b[H\x1b[2J\x1b[5;10H\x1b[1;32;44mforeign output\x1b[m");
    ASSERT_TRUE(s.waitUntil([&] { return differences(s, {}, randomOrDated, never).empty(); })) << s.dump();
    s.send("\x1b");  // a key without Enter: the program's modes are back too
    expectEnds(s, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, VanteloRepaint,
    ::testing::Values(Repaint{"CtrlL",
                              [](PtySession& s, const std::string& foreign) {
                                  s.foreignOutput(foreign);
                                  ASSERT_TRUE(s.waitUntil([&] { return s.rowHas(4, "foreign output"); })) << s.dump();
                                  // A clock tick or two: only their own cells come back.
                                  s.settle(milliseconds(1200), milliseconds(2500));
                                  EXPECT_TRUE(s.rowHas(4, "foreign output")) << s.dump();
                                  s.send("\x0c");
                              }},
                      // A stop not sent by the terminal (kill -STOP, a debugger), during which
                      // someone wrote on the terminal and put it back in line mode.
                      Repaint{"StopAndContinue",
                              [](PtySession& s, const std::string& foreign) {
                                  const termios program = s.modes();
                                  s.signal(SIGSTOP);
                                  ASSERT_TRUE(s.waitStopped());
                                  s.foreignOutput(foreign);
                                  termios shell = program;
                                  shell.c_lflag |= ICANON | ECHO;
                                  s.setModes(shell);
                                  ASSERT_TRUE(s.waitUntil([&] { return s.rowHas(4, "foreign output"); })) << s.dump();
                                  s.signal(SIGCONT);
                              }}),
    [](const auto& p) { return std::string(p.param.name); });

// The keys that open the rules box: Alt+R with Meta as the eighth bit, and F1.
struct RulesKey {
    const char* name;
    const char* lang;
    const char* keys;
    const char* title;
};
void PrintTo(const RulesKey& e, std::ostream* os) { *os << e.name; }

class VanteloRulesKey : public ::testing::TestWithParam<RulesKey> {};

TEST_P(VanteloRulesKey, ShowsTheRules) {
    Launch l = game();
    l.lang = GetParam().lang;
    PtySession s(l);
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.send(GetParam().keys);
    ASSERT_TRUE(s.waitUntil([&] {
        const auto box = messageBox(s);
        return box && box->title == GetParam().title;
    })) << s.dump();
    s.send("\r");
    ASSERT_TRUE(s.waitUntil([&] { return !messageBox(s); })) << s.dump();
    s.send("\x1b");
    expectEnds(s, 0);
}

// F1 as xterm, the VT220 and the Linux console send it.
INSTANTIATE_TEST_SUITE_P(Keys, VanteloRulesKey,
                         ::testing::Values(RulesKey{"EighthBitUtf8", "C.UTF-8", "\xc3\xb2", "Règle du jeu"},
                                           RulesKey{"EighthBitByte", "C", "\xf2", "Regle du jeu"},
                                           RulesKey{"F1", "C.UTF-8", "\x1bOP", "Règle du jeu"},
                                           RulesKey{"F1Vt220", "C.UTF-8", "\x1b[11~", "Règle du jeu"},
                                           RulesKey{"F1Linux", "C.UTF-8", "\x1b[[A", "Règle du jeu"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Locales the system may lack (here only C, C.UTF-8 and POSIX exist): their names decide.
struct Locale {
    const char* name;
    const char* lang;
    std::vector<std::pair<std::string, std::string>> env;
    bool utf8;
};
void PrintTo(const Locale& l, std::ostream* os) { *os << l.name; }

class VanteloLocale : public ::testing::TestWithParam<Locale> {};

TEST_P(VanteloLocale, UnknownLocaleTakenByItsName) {
    Launch l = game();
    l.lang = GetParam().lang;
    l.env = GetParam().env;
    PtySession s(l);
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.settle(milliseconds(100));
    if (GetParam().utf8) {
        expectSame(differences(s, {}, randomOrDated, always));
    } else {
        EXPECT_EQ(s.text(15, 5, 5), "Regle") << s.dump();
        EXPECT_EQ(s.text(26, 19, 1), "┌");  // the line-drawing set's
    }
    s.send("\x1b");
    expectEnds(s, 0);
}

INSTANTIATE_TEST_SUITE_P(Names, VanteloLocale,
                         ::testing::Values(Locale{"Lang", "en_US.UTF-8", {}, true},
                                           Locale{"LangLowerCase", "fr_VT.utf8@euro", {}, true},
                                           Locale{"LcCtype", "C", {{"LC_CTYPE", "fr_VT.UTF-8"}}, true},
                                           Locale{"LcAllOverLang", "fr_VT.UTF-8", {{"LC_ALL", "C"}}, false},
                                           Locale{"LcAllUtf8OverLang", "C", {{"LC_ALL", "fr_VT.UTF-8"}}, true},
                                           Locale{"EightBit", "fr_VT.ISO-8859-1", {}, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// As `sh -c "trap '' SIGNALS; exec vantelo"` starts it: a background job, nohup.
Launch ignoring(const std::string& signals) {
    Launch l = game();
    l.argv = {"/bin/sh", "-c", "trap '' " + signals + "; exec '" VANTELO_BIN "'"};
    return l;
}

TEST(VanteloIgnoredSignals, CtrlCEndsItStartedWithInterruptIgnored) {
    PtySession s(ignoring("INT"));
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.send("\x03");
    expectEnds(s, 130);
}

TEST(VanteloIgnoredSignals, HangUpStaysIgnoredUnderNohup) {
    PtySession s(ignoring("HUP"));
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.signal(SIGHUP);
    s.settle(milliseconds(300));
    EXPECT_FALSE(s.exited());
    s.send("\x1b");
    expectEnds(s, 0);
}

// A terminal that reads nothing (a frozen window, a stalled ssh): a kill or a hang-up ends
// the program all the same, with the tty's modes put back.
class VanteloFrozenTerminal : public ::testing::TestWithParam<Ending> {};

TEST_P(VanteloFrozenTerminal, SignalEndsItAllTheSame) {
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.send(std::string(100, '\x0c'));  // a whole picture each, far more than the terminal holds
    ASSERT_TRUE(s.waitBlockedWriting());
    GetParam().act(s);
    EXPECT_EQ(s.waitExitUnread(milliseconds(10000)), GetParam().status);
    const termios t = s.modes();
    EXPECT_TRUE((t.c_lflag & ECHO) && (t.c_lflag & ICANON));
}

INSTANTIATE_TEST_SUITE_P(Signals, VanteloFrozenTerminal,
                         ::testing::Values(Ending{"Term", [](PtySession& s) { s.signal(SIGTERM); }, 128 + SIGTERM},
                                           Ending{"HangUp", [](PtySession& s) { s.signal(SIGHUP); }, 128 + SIGHUP}),
                         [](const auto& p) { return std::string(p.param.name); });

// An ALSA configuration of its own for the program, in a folder of its own.
class AlsaConfig {
public:
    explicit AlsaConfig(const std::string& text) {
        if (!dir_.path().empty()) std::ofstream(path()) << text;
    }
    std::string path() const { return dir_.path() + "/asound.conf"; }

private:
    TempFolder dir_{"vantelo-alsa"};
};

// Where the speaker is heard, and the bells a refused pair rings.
struct Speaker {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    const char* alsa;  // the ALSA configuration, if any
    int bells;
};
void PrintTo(const Speaker& p, std::ostream* os) { *os << p.name; }

class VanteloBell : public ::testing::TestWithParam<Speaker> {};

TEST_P(VanteloBell, ARefusedPairRingsItWhereNoSpeakerIsHeard) {
    const Speaker& p = GetParam();
    const AlsaConfig alsa(p.alsa ? p.alsa : "");
    Launch l = game();
    l.env = p.env;
    if (p.alsa) l.env.emplace_back("ALSA_CONFIG_PATH", alsa.path());
    PtySession s(l);
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    ASSERT_NO_FATAL_FAILURE(startGame(s));
    ASSERT_TRUE(waitRollOver(s)) << s.dump();
    // Shutter 1, then one that does not make the dice total with it.
    const int total = diceTotal(s), second = total == 3 ? 3 : 2;
    s.send("1");
    ASSERT_TRUE(s.waitUntil([&] { return !shutterOpen(s, 1); })) << s.dump();
    EXPECT_EQ(s.bells(), 0) << "the dice and a shutter's closing";
    s.send(std::to_string(second) + "\x1br");  // then Alt+R: the rules, once the refusal is over
    ASSERT_TRUE(s.waitUntil([&] { return messageBox(s).has_value(); })) << s.dump();
    EXPECT_EQ(s.bells(), p.bells);
    s.send("\x03");
    expectEnds(s, 130);
}

constexpr const char* kNoCard = "pcm.!default { type hw card 31 }\n";
constexpr const char* kSilentCard = "pcm.!default { type null }\n";

INSTANTIATE_TEST_SUITE_P(
    Sessions, VanteloBell,
    ::testing::Values(Speaker{"SshTty", {{"SSH_TTY", "/dev/pts/9"}}, kSilentCard, 1},
                      Speaker{"SshConnection", {{"SSH_CONNECTION", "192.0.2.1 50000 192.0.2.2 22"}}, kSilentCard, 1},
                      Speaker{"NoSoundCard", {}, kNoCard, 1}, Speaker{"SoundCard", {}, kSilentCard, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// The beep of keys dropped from a full buffer, too.
TEST(VanteloBell, KeysDroppedDuringARollRingItOverSsh) {
    Launch l = game();
    l.env = {{"SSH_TTY", "/dev/pts/9"}};
    PtySession s(l);
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    ASSERT_NO_FATAL_FAILURE(startGame(s));
    ASSERT_TRUE(rolling(s)) << s.dump();
    s.send(std::string(40, '\t'));
    EXPECT_TRUE(s.waitUntil([&] { return s.bells() > 0; })) << s.dump();
    s.send("\x03");
    expectEnds(s, 130);
}

// A French Latin-1 locale, made for the test in a folder of its own.
class Latin1Locale {
public:
    Latin1Locale() {
        if (dir().empty()) return;
        if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
            why_ = "localedef is not installed";
            return;
        }
        const std::string made = dir() + "/" + name();
        std::system(("localedef -c -i fr_FR -f ISO-8859-1 '" + made + "' >/dev/null 2>&1").c_str());
        struct stat st {};
        if (::stat((made + "/LC_CTYPE").c_str(), &st) != 0)
            why_ = "localedef could not make fr_FR.ISO-8859-1 (no locale sources in /usr/share/i18n?)";
    }
    static std::string name() { return "fr_FR.ISO-8859-1"; }
    const std::string& dir() const { return dir_.path(); }
    const std::string& whyNot() const { return why_; }

private:
    TempFolder dir_{"vantelo-locale"};
    std::string why_;
};

TEST(VanteloLatin1, AccentsFromTheLocaleLinesFromTheLineDrawingSet) {
    Latin1Locale locale;
    if (!locale.whyNot().empty()) GTEST_SKIP() << locale.whyNot();
    ASSERT_FALSE(locale.dir().empty());
    Launch l = game();
    l.lang = Latin1Locale::name();
    l.env = {{"LOCPATH", locale.dir()}};
    l.latin1 = true;
    PtySession s(l);
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.settle(milliseconds(100));
    const Cells &w = cells("Vantelo"), &regle = cells("btcRegle"), &des = cells("btcDes");
    EXPECT_EQ(s.text(regle.x + 3, regle.midY(), 5), "Règle") << s.dump();
    EXPECT_EQ(s.text(des.x + 3, des.midY(), 3), "Dés");
    EXPECT_EQ(s.text(w.x, w.y, 1), "┌");
    // Each glyph Latin-1 has as itself, the boxes in lines, the rest in ASCII.
    const Golden& g = golden();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            if (randomOrDated(x, y)) continue;
            const char32_t want = g.glyphs[y][x], got = s.cell(x, y).ch;
            const bool box = want >= 0x2500 && want <= 0x25A0;
            if (want < 0x100)
                EXPECT_EQ(got, want) << x << "," << y;
            else
                EXPECT_TRUE(got < 0x80 || (box && got >= 0x2500 && got <= 0x259F))
                    << x << "," << y << ": U+" << std::hex << uint32_t(got) << " for U+" << uint32_t(want);
        }
    // Alt+R sent as the eighth bit comes as the byte 0xF2 here too.
    s.send("\xf2");
    ASSERT_TRUE(s.waitUntil([&] {
        const auto box = messageBox(s);
        return box && box->title == "Règle du jeu";
    })) << s.dump();
    s.send("\r\x1b");
    expectEnds(s, 0);
}

}  // namespace
