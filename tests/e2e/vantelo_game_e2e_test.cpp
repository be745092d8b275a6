// VANTELO played end to end on a pseudo-terminal: the first picture against the
// headless one, a whole game by keys and mouse, and a game under stops, resizes,
// other terminals and signals.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "vantelo_e2e.h"

using namespace e2e;
using namespace e2e::board;

namespace {

// What a game in progress changes: the dice, the date and the clock, the shutters,
// the players' row, the buttons' focus and captions, the player number.
bool changesInGame(int x, int y) {
    // Coordinates are those of the 80 x 25 screen, not of the terminal, because differences()
    // calls its skip functions before adding the origin.
    const Cells &first = cells("Volet", 1), &last = cells("Volet", 9), &next = cells("btcSuivant"),
                &des = cells("btcDes"), &label = cells("etiJoueurNum"), &number = cells("etiNumJoueur");
    const auto rowsOf = [y](const Cells& c) { return y >= c.y && y < c.y + c.h; };
    // The shutters and the two buttons are skipped as whole bands, gaps included, which relies on
    // shutter 9 lying right of shutter 1 and "Dés" right of "Suivant". The player number counts
    // for one cell, as in playerNumber().
    return insideDie(x, y) || y == kDateRow || (rowsOf(first) && x >= first.x && x < last.x + last.w) ||
           y == kPlayersRow || (rowsOf(next) && x >= next.x && x < des.x + des.w) ||
           (y == label.y && x >= label.x && x <= number.x);
}

// Nothing of the picture around the 80 x 25: blanks on black.
std::string outside(const PtySession& s, Origin o) {
    // Returns the position of each offending cell, so an empty string means that the margins are
    // blank. On 80 x 24 the origin is (0, -1), the whole terminal lies inside the picture, and the
    // result is empty.
    std::ostringstream out;
    for (int y = 0; y < s.rows(); ++y)
        for (int x = 0; x < s.cols(); ++x) {
            if (x >= o.x && x < o.x + 80 && y >= o.y && y < o.y + 25) continue;
            const CellView c = s.cell(x, y);
            if (c.ch != U' ' || c.back != 0) out << x << "," << y << " ";
        }
    return out.str();
}

// Takes no origin, so it fits just a terminal where the screen starts at (0, 0). A blank label
// gives -1, which keeps "no score shown yet" apart from a score of 0.
int scoreOf(const PtySession& s, int player) {
    const Cells& c = cells("etiScore", player);
    const std::string t = s.text(c.x, c.y, c.w);
    return t.find_first_not_of(' ') == std::string::npos ? -1 : std::atoi(t.c_str());
}

std::string playerNumber(const PtySession& s, Origin o = {}) {
    const Cells& n = cells("etiNumJoueur");
    return s.text(o.x + n.x, o.y + n.y, 1);
}

TEST(VanteloPicture, FirstPictureIsTheHeadlessOne) {
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.settle(milliseconds(100));
    // The dice faces are random and the date is today's; their colours are not.
    expectSame(differences(s, {}, randomOrDated, never));
    s.send("\x1b");
    expectEnds(s, 0);
}

// Player 1 closes shutters, one choice by its digits and one by the mouse, then ends
// the turn; player 2 ends the turn at once with all nine open: 45 points, the limit,
// so player 1 wins at the end of the round.
TEST(VanteloGame, TwoPlayersByKeysAndMouse) {
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.click(cells("cdoJ", 2).midX(), kPlayersRow);  // "2 joueurs"
    ASSERT_TRUE(s.waitUntil([&] { return optionSet(s, 2) && !optionSet(s, 1); })) << s.dump();
    bool byKeys = false, byMouse = false;
    // A rare run of dice can leave no choice before both ways were tried: then another game.
    for (int games = 0; games < 3 && !(byKeys && byMouse); ++games) {
        s.send("\r");
        // inGame() looks at player 1's label alone; the label of player 2 is what shows that the
        // option chosen took effect.
        ASSERT_TRUE(s.waitUntil([&] { return inGame(s) && playerLabel(s, 2) == "Joueur 2:"; })) << s.dump();
        EXPECT_FALSE(s.rowHas(kPlayersRow, "Joueur 3:"));
        // Sum of the shutters player 1 has closed in this game, from which the expected score is
        // worked out; it starts again at 0 with each game.
        int closed = 0;
        for (;;) {
            // The pips can be counted only once the dice have stopped: while they roll, the two
            // faces read may belong to different moments.
            ASSERT_TRUE(waitRollOver(s)) << s.dump();
            ASSERT_EQ(playerNumber(s), "1");
            const int total = diceTotal(s);
            ASSERT_TRUE(total >= 2 && total <= 12) << total << "\n" << s.dump();
            // A single shutter is preferred to a pair. With all open, 7 gives {7} and 12 gives {3,
            // 9}; with 7 closed, 7 gives {1, 6}.
            const std::vector<int> pick = choice(total, openShutters(s));
            // Leaves the loop with the dice rolled but not played, either because both ways have
            // been tried or because no choice is left; the turn is then ended below.
            if ((byKeys && byMouse) || pick.empty()) break;
            const bool keys = !byKeys;
            for (int k : pick) {
                if (keys)
                    s.send(std::to_string(k));
                else
                    clickShutter(s, k);
            }
            // A complete choice closes its shutters and hands the focus to "Dés".
            ASSERT_TRUE(s.waitUntil([&] {
                // The shutters and the focus are awaited together, since the screen may be read
                // between the two updates.
                for (int k : pick)
                    if (shutterOpen(s, k)) return false;
                return focusedAt(s, kDiceButtonLeft, kButtonsTop);
            })) << "dice "
                << total << "\n"
                << s.dump();
            for (int k : pick) closed += k;
            (keys ? byKeys : byMouse) = true;
            // Alt+D, sent as Escape followed by the letter. The literal is in two pieces because d
            // is a hexadecimal digit and would otherwise be read as part of the \x escape.
            s.send(
                "\x1b"
                "d");
        }
        s.send(
            "\x1b"
            "s");
        // The score is what stays open: 1 + 2 + ... + 9 = 45, less what was closed. After {7} and
        // {3, 9}, closed is 19 and the score 26.
        ASSERT_TRUE(s.waitUntil([&] { return playerNumber(s) == "2" && scoreOf(s, 1) == 45 - closed; })) << s.dump();
        ASSERT_TRUE(waitRollOver(s)) << s.dump();
        // Player 2 must start with the nine shutters open again, whatever player 1 closed; ending
        // the turn like this is what makes his 45 points.
        for (int k = 1; k <= 9; ++k) EXPECT_TRUE(shutterOpen(s, k)) << k;
        s.click(kNextX, kButtonsMid);  // "Suivant"
        ASSERT_TRUE(s.waitUntil([&] {
            const auto box = messageBox(s);
            return box && box->lines == std::vector<std::string>{"Le gagnant est le joueur 1 !"};
        })) << s.dump();
        s.send("\r");
        // windowUp() wants "Commencer" back on the button, so the Enter that opens the next pass
        // of the loop starts a new game.
        ASSERT_TRUE(s.waitUntil([&] { return windowUp(s) && !messageBox(s); })) << s.dump();
        // The option must survive the game: the next pass does not click "2 joueurs" again.
        EXPECT_TRUE(s.rowHas(kPlayersRow, "( ) VS ordi   (•) 2 joueurs")) << s.dump();
        for (int k = 1; k <= 9; ++k) EXPECT_FALSE(shutterOpen(s, k)) << k;
    }
    // If three games were not enough to try both ways, the test fails here rather than passing
    // with one of them untested.
    EXPECT_TRUE(byKeys);
    EXPECT_TRUE(byMouse);
    s.send("\x1b");
    expectEnds(s, 0);
}

struct Stop {
    const char* name;
    bool duringRoll;
};
void PrintTo(const Stop& p, std::ostream* os) { *os << p.name; }

class VanteloStop : public ::testing::TestWithParam<Stop> {};

TEST_P(VanteloStop, CtrlZGivesTheTerminalBackAndContinueRedraws) {
    Launch l = game();
    l.jobControl = true;
    PtySession s(l);
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    if (GetParam().duringRoll) {
        ASSERT_NO_FATAL_FAILURE(startGame(s));
        // Makes sure that Ctrl+Z is sent during the roll; were the dice already still, this case
        // would repeat an easier one without saying so.
        ASSERT_TRUE(rolling(s)) << s.dump();
    }
    s.send("\x1a");
    ASSERT_TRUE(s.waitStopped()) << s.dump();
    s.pump();
    EXPECT_EQ(s.restoreProblems(), "");
    // Once stopped, the program must have left the screen it drew on, with no trace of its window
    // on the one the shell gets back.
    EXPECT_FALSE(s.find("VANTELO")) << s.dump();
    s.signal(SIGCONT);
    if (GetParam().duringRoll) {
        // The stop gave the terminal back, so after SIGCONT both the alternate screen and the
        // complete picture have to return before anything is compared.
        ASSERT_TRUE(s.waitUntil([&] { return s.altScreen() && windowInGame(s); })) << s.dump();
        ASSERT_TRUE(waitRollOver(s)) << s.dump();
        // The golden picture shows the window before a game, so what a game alters is left out for
        // glyphs and colours alike; the rest must have been redrawn exactly.
        expectSame(differences(s, {}, changesInGame, changesInGame));
    } else {
        ASSERT_TRUE(s.waitUntil([&] { return s.altScreen() && windowUp(s); })) << s.dump();
        expectSame(differences(s, {}, randomOrDated, never));
    }
    // The mouse and the hidden cursor are terminal modes, not cells, so the comparison above
    // cannot tell whether they were set again.
    EXPECT_NE(s.mouseMode(), 0);
    EXPECT_FALSE(s.cursorVisible());
    s.send("\x1b");
    expectEnds(s, 0);
}

INSTANTIATE_TEST_SUITE_P(When, VanteloStop, ::testing::Values(Stop{"Idle", false}, Stop{"DuringRoll", true}),
                         [](const auto& p) { return std::string(p.param.name); });

struct Resizes {
    const char* name;
    std::vector<std::pair<int, int>> sizes;  // one after the other while the dice roll
};
void PrintTo(const Resizes& p, std::ostream* os) { *os << p.name; }

class VanteloResize : public ::testing::TestWithParam<Resizes> {};

TEST_P(VanteloResize, DuringARollThenCompleteAndCentred) {
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    ASSERT_NO_FATAL_FAILURE(startGame(s));
    ASSERT_TRUE(rolling(s)) << s.dump();
    // Declared outside the loop because the checks after it need the origin of the last size.
    Origin o;
    // A complete picture is awaited at each size before the next resize. The origins are (10, 2)
    // for 100 x 30, (0, -1) for 80 x 24 and (0, 0) for 80 x 25.
    for (auto [cols, rows] : GetParam().sizes) {
        s.resize(cols, rows);
        o = centred(cols, rows);
        ASSERT_TRUE(s.waitUntil([&] { return windowInGame(s, o); })) << cols << "x" << rows << "\n" << s.dump();
    }
    ASSERT_TRUE(waitRollOver(s, o)) << s.dump();
    expectSame(differences(s, o, changesInGame, changesInGame));
    EXPECT_EQ(outside(s, o), "");
    // The comparison skips the inside of the dice, so their pips are counted apart: two whole
    // faces give 2 to 12.
    const int total = diceTotal(s, o);
    EXPECT_TRUE(total >= 2 && total <= 12) << total;
    s.send("\x1b");
    expectEnds(s, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VanteloResize,
                         ::testing::Values(Resizes{"Larger", {{100, 30}}},
                                           Resizes{"LargerAndBack", {{100, 30}, {80, 25}}},
                                           Resizes{"To24RowsAndBack", {{80, 24}, {80, 25}}},
                                           Resizes{"LargerThen24Rows", {{100, 30}, {80, 24}}}),
                         [](const auto& p) { return std::string(p.param.name); });

// The largest size the kernel takes, no terminal's: drawn as the largest frame, and the
// game goes on once the size is a real one again.
TEST(VanteloResize, TheLargestSizeThenAUsualOneAndTheGamePlaysOn) {
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    ASSERT_NO_FATAL_FAILURE(startGame(s));
    ASSERT_TRUE(rolling(s)) << s.dump();
    s.reportSize(65535, 65535);
    // Drawn again for it, away from this terminal's cells.
    ASSERT_TRUE(s.waitUntil([&] { return !s.find("VANTELO"); })) << s.dump();
    s.resize(80, 25);
    ASSERT_TRUE(s.waitUntil([&] { return windowInGame(s); })) << s.dump();
    ASSERT_TRUE(waitRollOver(s)) << s.dump();
    const std::vector<int> pick = choice(diceTotal(s), openShutters(s));
    ASSERT_FALSE(pick.empty());  // every total has one while all nine are open
    for (int k : pick) s.send(std::to_string(k));
    EXPECT_TRUE(s.waitUntil([&] {
        for (int k : pick)
            if (shutterOpen(s, k)) return false;
        return focusedAt(s, kDiceButtonLeft, kButtonsTop);
    })) << s.dump();
    s.send("\x1b");
    expectEnds(s, 0);
}

TEST(VanteloSmall, SaysSoThenShowsTheWindowOnceLargeEnough) {
    PtySession s(game(40, 10));
    ASSERT_TRUE(s.waitUntil([&] { return s.find("Agrandissez le terminal") && s.find("(actuellement 40 × 10)"); }))
        << s.dump();
    EXPECT_FALSE(s.find("VANTELO"));
    // Nothing on screen to click or to type at: Enter and clicks go nowhere, no game starts unseen.
    s.click(5, 5);
    ASSERT_TRUE(s.sendAndWaitRead("\r"));
    // 79 x 25 has rows enough and is a single column short, which must still count as too small.
    for (auto [cols, rows] : {std::pair{30, 8}, {1, 1}, {79, 25}}) {
        s.resize(cols, rows);
        const std::string now = "(actuellement " + std::to_string(cols) + " × " + std::to_string(rows) + ")";
        // Even "(actuellement 1 × 1)" takes 20 cells, so a narrower terminal has no text to wait
        // for; there the test lets the output settle and checks that the program is still running.
        if (cols >= 20) {
            ASSERT_TRUE(s.waitUntil([&] { return s.find(now).has_value(); })) << s.dump();
        } else {
            s.settle(milliseconds(100));
        }
        ASSERT_TRUE(s.sendAndWaitRead("\r"));
        EXPECT_FALSE(s.exited());
    }
    s.resize(80, 25);
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    EXPECT_FALSE(s.find("Agrandissez"));
    // Leaves time for a game started by one of the earlier Enters to show itself before its
    // absence is checked.
    s.settle(milliseconds(300));
    EXPECT_FALSE(inGame(s)) << s.dump();
    expectSame(differences(s, {}, randomOrDated, never));
    ASSERT_NO_FATAL_FAILURE(startGame(s));  // the keys work again
    s.send("\x1b");
    expectEnds(s, 0);
}

// Keys typed ahead while the dice roll: a paste of a million Tabs, Enter held down.
struct TypedAhead {
    const char* name;
    std::function<void(PtySession&)> type;
    // Generous: the handlers of the 15 keys kept may roll the dice again and again. Behind
    // every key typed, the million Tabs took a minute.
    milliseconds answerWithin;
};
void PrintTo(const TypedAhead& t, std::ostream* os) { *os << t.name; }

class VanteloTypedAhead : public ::testing::TestWithParam<TypedAhead> {};

TEST_P(VanteloTypedAhead, FifteenKeptTheRestDroppedAndTheGameAnswersAfter) {
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    // VmHWM is the peak resident memory of the process. Read with the window already up, it leaves
    // the cost of starting out of the difference taken below.
    const long before = s.memoryKb("VmHWM");
    ASSERT_NO_FATAL_FAILURE(startGame(s));
    ASSERT_TRUE(rolling(s)) << s.dump();
    // An ASSERT inside the typing function returns from that function alone; this wrapper is what
    // stops the test when the keys could not be sent.
    ASSERT_NO_FATAL_FAILURE(GetParam().type(s));
    // Once the handlers of the keys kept are done, a key typed then is answered; typed
    // again while the buffer may still be full.
    using Clock = std::chrono::steady_clock;
    // Set one second back, beyond the 500 ms between two tries, so the first look at the screen
    // already types Alt+R.
    auto typed = Clock::now() - milliseconds(1000);
    ASSERT_TRUE(s.waitUntil(
        [&] {
            // Looked at before typing, so that no further Alt+R is sent once a box is open.
            if (messageBox(s)) return true;
            if (Clock::now() - typed > milliseconds(500)) {
                s.send("\x1br");  // Alt+R: the rules
                typed = Clock::now();
            }
            return false;
        },
        GetParam().answerWithin))
        << s.dump();
    // The wait accepts any message box; the title shows that it is the rules, the answer to Alt+R.
    // The value can be read because the wait has just seen a box.
    EXPECT_EQ(messageBox(s)->title, "Règle du jeu");
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer keeps freed memory in quarantine
    // A peak does not go down, so memory taken for the flood counts even if freed since. 2048 kB
    // is about 2.1 bytes for each of the million Tabs: keeping a larger record per key would go
    // over it.
    EXPECT_LT(s.memoryKb("VmHWM") - before, 2048) << "kB more at the peak";
#endif
    s.send("\x03");
    expectEnds(s, 130);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, VanteloTypedAhead,
    ::testing::Values(TypedAhead{"MillionTabs",
                                 [](PtySession& s) { ASSERT_TRUE(s.sendFlood(std::string(1'000'000, '\t'))); },
                                 milliseconds(20000)},
                      TypedAhead{"HeldEnter",
                                 [](PtySession& s) {
                                     // 120 keys 33 ms apart make about 4 seconds of holding Enter.
                                     // Pumping between them keeps the program's output flowing
                                     // while it is being typed at.
                                     for (int i = 0; i < 120; ++i) {  // 30 a second, as a key repeats
                                         s.send("\r");
                                         s.pump();
                                         std::this_thread::sleep_for(milliseconds(33));
                                     }
                                 },
                                 milliseconds(60000)}),
    [](const auto& p) { return std::string(p.param.name); });

// Input is read on beyond the buffer: Ctrl+C behind a flood still ends the program at once.
TEST(VanteloTypedAhead, CtrlCBehindAFloodDuringARoll) {
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    ASSERT_NO_FATAL_FAILURE(startGame(s));
    // Ctrl+C is the last byte of the same flood, so the program reaches it only by reading past
    // the 200,000 Tabs.
    ASSERT_TRUE(s.sendFlood(std::string(200'000, '\t') + "\x03"));
    expectEnds(s, 130);
}

// Both the French and the English wording must be there. A failure here ends this function but not
// the action calling it; the test notices through ASSERT_NO_FATAL_FAILURE around act.
void waitNotice(PtySession& s) {
    ASSERT_TRUE(s.waitUntil([&] { return s.find("Ctrl+C, Échap ou q") && s.find("Ctrl+C, Esc or q"); })) << s.dump();
}

// The notice names the keys that quit, and they do: at once, even during a roll.
class VanteloSmallEnds : public ::testing::TestWithParam<Ending> {};

// No window is awaited here, since most of these terminals are too small for one; each action
// waits for what it needs before sending its key.
TEST_P(VanteloSmallEnds, TheKeysTheNoticeNames) {
    const Ending& e = GetParam();
    PtySession s(game(e.cols, e.rows));
    ASSERT_NO_FATAL_FAILURE(e.act(s));
    expectEnds(s, e.status);
}

INSTANTIATE_TEST_SUITE_P(Keys, VanteloSmallEnds,
                         ::testing::Values(Ending{"Escape",
                                                  [](PtySession& s) {
                                                      waitNotice(s);
                                                      s.send("\x1b");
                                                  },
                                                  0, 60, 20},
                                           Ending{"Q",
                                                  [](PtySession& s) {
                                                      waitNotice(s);
                                                      s.send("q");
                                                  },
                                                  0, 60, 20},
                                           Ending{"CapitalQ",
                                                  [](PtySession& s) {
                                                      waitNotice(s);
                                                      s.send("Q");
                                                  },
                                                  0, 79, 40},
                                           Ending{"CtrlC",
                                                  [](PtySession& s) {
                                                      waitNotice(s);
                                                      s.send("\x03");
                                                  },
                                                  130, 60, 20},
                                           Ending{"EscapeDuringARoll",
                                                  [](PtySession& s) {
                                                      ASSERT_NO_FATAL_FAILURE(waitWindow(s));
                                                      ASSERT_NO_FATAL_FAILURE(startGame(s));
                                                      ASSERT_TRUE(rolling(s)) << s.dump();
                                                      // Ten columns too few for the screen, so the notice
                                                      // takes the place of a game whose dice were rolling
                                                      // just before.
                                                      s.resize(70, 24);
                                                      waitNotice(s);
                                                      s.send("\x1b");
                                                  },
                                                  0}),
                         [](const auto& p) { return std::string(p.param.name); });

// A terminal type and locale to start under, with the colours expected of two cells. Colours are
// palette indices: text-mode yellow, 14, is 11 there. Where the bright half is not used, the same
// yellow is expected as 3 with bold.
struct Terminal {
    const char* name;
    const char* term;
    const char* lang;
    // The "R" of "Règle": bright yellow on red; a closed shutter's digit: light grey on blue.
    int rFore, rBack;
    bool rBold;
    int digitFore, digitBack;
    bool digitBold;
};
void PrintTo(const Terminal& p, std::ostream* os) { *os << p.name; }

class VanteloTerminals : public ::testing::TestWithParam<Terminal> {};

TEST_P(VanteloTerminals, WindowShowsAndEscapeRestores) {
    const Terminal& t = GetParam();
    Launch l = game();
    l.term = t.term;
    l.lang = t.lang;
    PtySession s(l);
    const bool utf8 = std::string(t.lang).find("UTF-8") != std::string::npos;
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.settle(milliseconds(100));
    const Cells &w = cells("Vantelo"), &regle = cells("btcRegle"), &des = cells("btcDes"), &next = cells("btcSuivant");
    EXPECT_EQ(s.text(regle.x + 3, regle.midY(), 5), utf8 ? "Règle" : "Regle") << s.dump();
    EXPECT_EQ(s.text(des.x + 3, des.midY(), 3), utf8 ? "Dés" : "Des");
    EXPECT_EQ(s.text(w.x, w.y, 1), "┌");
    // The focused button's double border falls back to single lines in the plain locale, so
    // focusedAt(), which looks for the double corner, cannot be used there.
    EXPECT_EQ(s.text(next.x, next.y, 1), utf8 ? "╔" : "┌");  // double lines only where the font has them
    EXPECT_EQ(s.text(w.x, w.y + w.h - 1, 1), "└");
    if (utf8) {
        // Glyphs alone are compared, because the golden colours expect indices 8 to 15 for bright
        // ones and some of these terminals show bold instead. Two cells are checked for colour
        // below.
        expectSame(differences(s, {}, randomOrDated, always));
    } else {
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x) {
                // In the plain locale each cell must hold ASCII, a line or a block element (U+2500
                // to U+259F); a question mark would betray a character that could not be
                // converted.
                const char32_t ch = s.cell(x, y).ch;
                EXPECT_TRUE(ch != U'?' && (ch < 0x80 || (ch >= 0x2500 && ch <= 0x259F)))
                    << x << "," << y << ": U+" << std::hex << uint32_t(ch);
            }
    }
    const CellView r = s.cell(regle.x + 3, regle.midY()), digit = s.cell(shutterLeft(1) + 2, kShutterCaption);
    EXPECT_EQ(r.fore, t.rFore);
    EXPECT_EQ(r.back, t.rBack);
    EXPECT_EQ(r.bold, t.rBold);
    EXPECT_EQ(digit.fore, t.digitFore);
    EXPECT_EQ(digit.back, t.digitBack);
    EXPECT_EQ(digit.bold, t.digitBold);
    s.send("\x1b");
    expectEnds(s, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VanteloTerminals,
                         ::testing::Values(Terminal{"Xterm256", "xterm-256color", "C.UTF-8", 11, 1, false, 7, 4, false},
                                           Terminal{"Xterm", "xterm", "C.UTF-8", 3, 1, true, 7, 4, false},
                                           Terminal{"Screen", "screen", "C.UTF-8", 3, 1, true, 7, 4, false},
                                           Terminal{"Linux", "linux", "C.UTF-8", 3, 1, true, 7, 4, false},
                                           Terminal{"PlainLocale", "xterm-256color", "C", 11, 1, false, 7, 4, false}),
                         [](const auto& p) { return std::string(p.param.name); });

class VanteloEndsDuringRoll : public ::testing::TestWithParam<Ending> {};

TEST_P(VanteloEndsDuringRoll, TerminalRestored) {
    PtySession s(game());
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    ASSERT_NO_FATAL_FAILURE(startGame(s));
    // The ending has to strike while the dice roll, so the roll is confirmed right before it.
    ASSERT_TRUE(rolling(s)) << s.dump();
    GetParam().act(s);
    expectEnds(s, GetParam().status);
}

// The statuses follow the shell's convention of 128 plus the signal number: 143 for SIGTERM, 129
// for SIGHUP, and 130 for Ctrl+C, which stands for SIGINT.
INSTANTIATE_TEST_SUITE_P(Ways, VanteloEndsDuringRoll,
                         ::testing::Values(Ending{"CtrlC", [](PtySession& s) { s.send("\x03"); }, 130},
                                           Ending{"Term", [](PtySession& s) { s.signal(SIGTERM); }, 128 + SIGTERM},
                                           Ending{"HangUp", [](PtySession& s) { s.signal(SIGHUP); }, 128 + SIGHUP},
                                           Ending{"Crash", [](PtySession& s) { s.signal(SIGSEGV); }, 128 + SIGSEGV},
                                           Ending{"Abort", [](PtySession& s) { s.signal(SIGABRT); }, 128 + SIGABRT}),
                         [](const auto& p) { return std::string(p.param.name); });

// tmux on a private socket in a private directory, so that no server of the user's is touched.
class Tmux {
public:
    ~Tmux() {
        if (!dir().empty()) run("kill-server 2>/dev/null");
    }
    const std::string& dir() const { return dir_.path(); }
    // A tmux command's output. Its server's environment is its panes': silent, as in every test.
    std::string run(const std::string& args) const {
        const std::string cmd = "env -u TMUX VANTELO_SPEECH=0 TMUX_TMPDIR='" + dir() +
                                "' LANG=C.UTF-8 tmux -u -L vantelo -f /dev/null " + args;
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }

private:
    TempFolder dir_{"vantelo-tmux"};
};

// A file that does not exist yet reads as empty, so it can be polled until the script has written
// it.
std::string fileText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream t;
    t << f.rdbuf();
    return t.str();
}

TEST(VanteloTmux, WindowShowsInAPaneAndEscapeEndsWithZero) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    Tmux tmux;
    ASSERT_FALSE(tmux.dir().empty());
    const std::string script = tmux.dir() + "/run.sh", status = tmux.dir() + "/status";
    // The shell script saves the program's exit status to a file, as the pane does not hand it
    // over. The stream is a temporary, closed at the end of this statement, so the script is
    // complete before tmux runs it.
    std::ofstream(script) << "'" VANTELO_BIN "'\necho \"EXIT=$?\" > '" << status << "'\n";
    tmux.run("new-session -d -s game -x 80 -y 25 \"sh '" + script + "'\"");
    std::string pane;
    // One deadline for both waits below: time spent waiting for the window is no longer there for
    // the exit.
    const auto end = std::chrono::steady_clock::now() + kPatience;
    auto waitFor = [&](const std::function<bool()>& done) {
        while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(50));
        // Asked once more after the loop, so that a condition met during the last sleep still
        // counts.
        return done();
    };
    ASSERT_TRUE(waitFor([&] {
        pane = tmux.run("capture-pane -p -t game 2>/dev/null");
        return pane.find("VANTELO") != std::string::npos && pane.find("Commencer") != std::string::npos;
    })) << pane;
    EXPECT_NE(pane.find("Règle"), std::string::npos) << pane;
    tmux.run("send-keys -t game Escape");
    // The whole text is compared, newline included, so neither a half-written file nor another
    // status passes.
    EXPECT_TRUE(waitFor([&] { return fileText(status) == "EXIT=0\n"; })) << fileText(status);
}

// GNU screen as it comes, on a private socket folder: it keeps no alternate screen, so the
// game's last picture stays, and what the shell writes next must come under it.
class GnuScreen {
public:
    ~GnuScreen() {
        if (!dir().empty()) run("-X quit 2>/dev/null");
    }
    const std::string& dir() const { return dir_.path(); }
    void run(const std::string& args) const {
        std::system(("env -u STY SCREENDIR='" + dir() + "/sockets' LANG=C.UTF-8 screen -c /dev/null -S vantelo " + args)
                        .c_str());
    }
    // The window's rows as screen copies them.
    std::vector<std::string> rows() const {
        const std::string copy = dir() + "/copy";
        std::remove(copy.c_str());
        run("-X hardcopy '" + copy + "'");
        std::vector<std::string> lines;
        std::istringstream in(fileText(copy));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    TempFolder dir_{"vantelo-screen"};
};

TEST(VanteloGnuScreen, TheShellWritesUnderTheLastPicture) {
    if (std::system("command -v screen >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU screen is not installed";
    GnuScreen screen;
    ASSERT_FALSE(screen.dir().empty());
    ASSERT_EQ(::mkdir((screen.dir() + "/sockets").c_str(), 0700), 0);
    const std::string script = screen.dir() + "/run.sh", status = screen.dir() + "/status";
    // After the game the shell writes a line, then the window stays open for the copy.
    std::ofstream(script) << "'" VANTELO_BIN "'\necho \"EXIT=$?\"\necho done > '" << status << "'\nexec cat\n";
    screen.run("-d -m sh '" + script + "'");
    const auto end = std::chrono::steady_clock::now() + kPatience;
    auto waitFor = [&](const std::function<bool()>& done) {
        while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(50));
        return done();
    };
    auto shown = [&](const std::string& text) {
        for (const std::string& row : screen.rows())
            if (row.find(text) != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return shown("Commencer"); }));
    screen.run("-X stuff \"$(printf '\\033')\"");  // Esc
    ASSERT_TRUE(waitFor([&] { return fileText(status) == "done\n" && shown("EXIT=0"); }));
    const std::vector<std::string> rows = screen.rows();
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    std::size_t exitRow = 0, buttonsRow = 0;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].find("EXIT=0") != std::string::npos) exitRow = y;
        if (rows[y].find("Commencer") != std::string::npos) buttonsRow = y;
    }
    EXPECT_GT(exitRow, buttonsRow) << all;
    EXPECT_EQ(rows[exitRow].find("Quitter"), std::string::npos) << all;
}

}  // namespace
