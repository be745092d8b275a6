/*
 * Checks how InputDecoder turns terminal bytes into key and mouse events. Time is passed in as
 * plain nanoseconds, so nothing sleeps: a test feeds bytes at an instant, drains next() at that
 * instant and may then ask deadline() when to look again. One table of byte strings is decoded
 * whole, byte by byte and split in two, always with the same events expected. Timelines then move
 * the clock between feeds to test the Esc delay, and random bytes check that the decoder recovers
 * from garbage.
 */
#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/cp850.h"

namespace platform {
// Has to be in the namespace of InputEvent for googletest to find it. Only the half of the event
// that its type selects is printed.
void PrintTo(const InputEvent& e, std::ostream* os) {
    if (e.type == InputEvent::Type::Mouse) {
        *os << "Mouse{action " << int(e.mouse.action) << ", button " << e.mouse.button << ", " << e.mouse.x << ","
            << e.mouse.y << "}";
        return;
    }
    *os << "Key{" << int(e.key.key);
    // Goes back to decimal afterwards, because the hex setting would stick to the stream.
    if (e.key.key == Key::Char) *os << " ch 0x" << std::hex << int(e.key.ch) << std::dec;
    *os << (e.key.alt ? " alt" : "") << (e.key.ctrl ? " ctrl" : "") << (e.key.shift ? " shift" : "") << "}";
}
}  // namespace platform

namespace {

using namespace platform;
using platform::terminal::InputDecoder;
using namespace std::string_literals;
using Events = std::vector<InputEvent>;
using Action = MouseEvent::Action;

constexpr int64_t kMs = 1'000'000;

InputEvent K(Key k) { return InputEvent::of(KeyEvent{k}); }
// The cast keeps bytes from 0x80 up positive where char is signed.
InputEvent C(char c) { return InputEvent::of(KeyEvent{Key::Char, static_cast<uint8_t>(c)}); }
template <class Cp850>
InputEvent C850(Cp850 text) {
    // Takes the first byte of the converted text, so the literal should be a single character.
    return C(text.view()[0]);
}
// The modifier helpers change a copy and return it, so they nest in any order: ctrl(shift(x))
// equals shift(ctrl(x)).
InputEvent alt(InputEvent e) {
    e.key.alt = true;
    return e;
}
InputEvent ctrl(InputEvent e) {
    e.key.ctrl = true;
    return e;
}
InputEvent shift(InputEvent e) {
    e.key.shift = true;
    return e;
}
// Cells count from 0 here but from 1 in the reports: "\033[<1;10;5M" is expected at 9, 4.
InputEvent M(Action a, int button, int x, int y) { return InputEvent::of(MouseEvent{a, button, x, y}); }

// Calls next() until it has nothing more to give at this instant; bytes that may still grow into a
// sequence stay in the decoder.
Events drain(InputDecoder& d, int64_t now) {
    Events out;
    while (auto e = d.next(now)) out.push_back(*e);
    return out;
}

// Feeds the chunks at one instant, then lets the Esc delay pass.
Events decodeChunks(const std::vector<std::string>& chunks, bool utf8) {
    // A new decoder for each call, so nothing pending leaks from one case or split into the next.
    InputDecoder d(utf8);
    Events out;
    for (const auto& c : chunks) {
        d.feed(c, 0);
        for (auto& e : drain(d, 0)) out.push_back(e);
    }
    // An unfinished "\033[" gives nothing at time 0; only here, with the delay just reached, does
    // it come out as Alt+[.
    for (auto& e : drain(d, InputDecoder::kEscapeDelayNs)) out.push_back(e);
    return out;
}

// One row of the table: the input, the events it must give, and whether the terminal sends UTF-8
// or Latin-1. The bytes are a std::string so that they can hold a NUL, which needs the s suffix on
// the literal, as in "a\0b"s; without it the string would end after the a.
struct Case {
    const char* name;
    std::string bytes;
    Events expected;
    bool utf8 = true;
};
// Prints the name alone, which keeps raw escape bytes out of the test output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// In the old mouse reports each value is one byte with 32 added, and cells count from 1. In
// "\033[M\"*+" the quote is 34 - 32 = 2, the right button, and * and + are 42 - 33 = 9 and 43 - 33
// = 10. The largest byte, 255, therefore gives cell 222, while SGR reports write numbers in
// decimal and reach further.
const std::vector<Case>& cases() {
    // A modifier parameter is 1 plus shift 1, alt 2 and ctrl 4, so 6 means ctrl and shift. For the
    // meta bit, 0xF2 is r (0x72) with the top bit set and becomes Alt+r, whereas 0xFC would be a
    // bar, neither letter nor digit, and stays ü. That is also why the UTF-8 bytes of ü read as
    // Latin-1 give Alt+C and then ¼. The runaway rows end in an ordinary key to show that the
    // whole oversized sequence was swallowed and decoding goes on after it.
    static const std::vector<Case> all = {
        // Plain keys
        {"printable", "aZ ~9", {C('a'), C('Z'), C(' '), C('~'), C('9')}},
        {"enter", "\r\n", {K(Key::Enter), K(Key::Enter)}},
        {"tab and backspace", "\t\x7f\b", {K(Key::Tab), K(Key::Backspace), K(Key::Backspace)}},
        {"ctrl letters", "\x01\x03\x1a", {ctrl(C('a')), ctrl(C('c')), ctrl(C('z'))}},
        {"ctrl punctuation", "\x1c\x1f", {ctrl(C('\\')), ctrl(C('_'))}},
        {"ctrl space ignored", "a\0b"s, {C('a'), C('b')}},
        // UTF-8
        {"utf8 accents", "\xc3\xbc\xc2\xa3", {C850("ü"_cp), C850("£"_cp)}},
        {"utf8 three bytes", "\xe2\x96\x88", {C850("█"_cp)}},
        {"utf8 no-break space", "\xc2\xa0", {C850("\u00a0"_cp)}},
        {"utf8 outside code page 850", "\xe2\x82\xac\xf0\x9f\x98\x80x", {C('x')}},
        {"utf8 overlong", "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xafx", {C('x')}},
        {"utf8 surrogate", "\xed\xa0\x80x", {C('x')}},
        {"utf8 past U+10FFFF", "\xf4\x90\x80\x80\xf5\x80x", {C('x')}},
        {"utf8 stray continuation", "\x80\xbfx", {C('x')}},
        {"utf8 cut short", "\xc3x\xe2\x96y", {C('x'), C('y')}},
        {"utf8 C1 control", "\xc2\x85x", {C('x')}},
        // Latin-1 terminals
        {"latin1 accents", "\xfc\xa9", {C850("ü"_cp), C850("©"_cp)}, false},
        {"latin1 utf8 bytes", "\xc3\xbc", {alt(C('C')), C850("¼"_cp)}, false},
        {"latin1 C1 dropped", "\x85\x9fx", {C('x')}, false},
        {"latin1 alt", "\033\xfc", {alt(C850("ü"_cp))}, false},
        // Cursor and editing keys
        {"arrows csi", "\033[A\033[B\033[C\033[D", {K(Key::Up), K(Key::Down), K(Key::Right), K(Key::Left)}},
        {"arrows ss3", "\033OA\033OB\033OC\033OD", {K(Key::Up), K(Key::Down), K(Key::Right), K(Key::Left)}},
        {"home end letters", "\033[H\033[F\033OH\033OF", {K(Key::Home), K(Key::End), K(Key::Home), K(Key::End)}},
        {"home end tilde", "\033[1~\033[4~\033[7~\033[8~", {K(Key::Home), K(Key::End), K(Key::Home), K(Key::End)}},
        {"editing keys",
         "\033[2~\033[3~\033[5~\033[6~",
         {K(Key::Insert), K(Key::Delete), K(Key::PageUp), K(Key::PageDown)}},
        {"back tab", "\033[Z", {K(Key::BackTab)}},
        {"modifier parameters",
         "\033[1;2A\033[1;3A\033[1;4A\033[1;5A\033[1;6A\033[1;7A\033[1;8A",
         {shift(K(Key::Up)), alt(K(Key::Up)), alt(shift(K(Key::Up))), ctrl(K(Key::Up)), ctrl(shift(K(Key::Up))),
          ctrl(alt(K(Key::Up))), ctrl(alt(shift(K(Key::Up))))}},
        {"modifiers on tilde keys", "\033[3;5~\033[5;2~", {ctrl(K(Key::Delete)), shift(K(Key::PageUp))}},
        {"modifiers on ss3", "\033O5D", {ctrl(K(Key::Left))}},
        // Function keys
        {"f1-f4 ss3", "\033OP\033OQ\033OR\033OS", {K(Key::F1), K(Key::F2), K(Key::F3), K(Key::F4)}},
        {"f1-f12 tilde",
         "\033[11~\033[12~\033[13~\033[14~\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~",
         {K(Key::F1), K(Key::F2), K(Key::F3), K(Key::F4), K(Key::F5), K(Key::F6), K(Key::F7), K(Key::F8), K(Key::F9),
          K(Key::F10), K(Key::F11), K(Key::F12)}},
        {"f1-f4 csi with modifiers",
         "\033[1;2P\033[1;5Q\033[1;5R\033[1;3S",
         {shift(K(Key::F1)), ctrl(K(Key::F2)), ctrl(K(Key::F3)), alt(K(Key::F4))}},
        {"f5-f12 with modifiers", "\033[15;2~\033[24;3~", {shift(K(Key::F5)), alt(K(Key::F12))}},
        {"linux console f1-f5",
         "\033[[A\033[[B\033[[C\033[[D\033[[E",
         {K(Key::F1), K(Key::F2), K(Key::F3), K(Key::F4), K(Key::F5)}},
        // Keypad application mode and other terminals' dialects
        {"keypad", "\033OM\033Op\033Oy\033Ok", {K(Key::Enter), C('0'), C('9'), C('+')}},
        {"rxvt modifiers",
         "\033[2^\033[3$\033[5@\033[a\033Od",
         {ctrl(K(Key::Insert)), shift(K(Key::Delete)), ctrl(shift(K(Key::PageUp))), shift(K(Key::Up)),
          ctrl(K(Key::Left))}},
        {"modify other keys", "\033[27;5;13~\033[27;2;9~", {ctrl(K(Key::Enter)), K(Key::BackTab)}},
        {"csi u", "\033[97;5u\033[233;3u", {ctrl(C('a')), alt(C850("é"_cp))}},
        // Alt as the eighth bit (xterm's eightBitInput), for letters and digits only
        {"meta bit utf8", "\xc3\xb2\xc3\x81\xc2\xb1\xc3\xba", {alt(C('r')), alt(C('A')), alt(C('1')), alt(C('z'))}},
        {"meta bit latin1",
         "\xf2\xc1\xb0\xb9\xfa",
         {alt(C('r')), alt(C('A')), alt(C('0')), alt(C('9')), alt(C('z'))},
         false},
        {"meta bit not on punctuation",
         "\xc3\xa0\xc3\x80\xc2\xba\xc3\xbb",
         {C850("à"_cp), C850("À"_cp), C850("º"_cp), C850("û"_cp)}},
        // Alt as an Esc prefix
        {"alt letters", "\033a\033A\0331", {alt(C('a')), alt(C('A')), alt(C('1'))}},
        {"alt space", "\033 ", {alt(C(' '))}},
        {"alt enter tab backspace",
         "\033\r\033\t\033\x7f",
         {alt(K(Key::Enter)), alt(K(Key::Tab)), alt(K(Key::Backspace))}},
        {"alt ctrl letter", "\033\x01", {alt(ctrl(C('a')))}},
        {"alt utf8", "\033\xc3\xbc", {alt(C850("ü"_cp))}},
        {"alt sequences",
         "\033\033[A\033\033OP\033\033[3;5~",
         {alt(K(Key::Up)), alt(K(Key::F1)), alt(ctrl(K(Key::Delete)))}},
        {"esc then alt letter", "\033\033x", {K(Key::Escape), alt(C('x'))}},
        {"esc esc", "\033\033", {K(Key::Escape), K(Key::Escape)}},
        {"lone esc", "\033", {K(Key::Escape)}},
        {"alt introducers alone", "\033[", {alt(C('['))}},
        {"alt O alone", "\033O", {alt(C('O'))}},
        {"alt [ before a control", "\033[\r", {alt(C('[')), K(Key::Enter)}},
        // SGR mouse
        {"sgr press release", "\033[<0;1;1M\033[<0;1;1m", {M(Action::Press, 0, 0, 0), M(Action::Release, 0, 0, 0)}},
        {"sgr buttons", "\033[<1;10;5M\033[<2;10;5m", {M(Action::Press, 1, 9, 4), M(Action::Release, 2, 9, 4)}},
        {"sgr wide screen", "\033[<0;300;1000M", {M(Action::Press, 0, 299, 999)}},
        {"sgr wheel", "\033[<64;3;4M\033[<65;3;4M", {M(Action::WheelUp, 0, 2, 3), M(Action::WheelDown, 0, 2, 3)}},
        {"sgr motion",
         "\033[<32;7;8M\033[<35;7;8M\033[<34;7;8M",
         {M(Action::Move, 0, 6, 7), M(Action::Move, 0, 6, 7), M(Action::Move, 2, 6, 7)}},
        {"sgr modifier bits ignored",
         "\033[<16;2;2M\033[<4;2;2m",
         {M(Action::Press, 0, 1, 1), M(Action::Release, 0, 1, 1)}},
        {"sgr invalid", "\033[<0;0;5M\033[<0;5M\033[<0;99999999999;1M\033[<66;1;1Mx", {C('x')}},
        // Legacy mouse
        {"x10 press release", "\033[M !!\033[M#!!", {M(Action::Press, 0, 0, 0), M(Action::Release, 0, 0, 0)}},
        {"x10 right and wheel",
         "\033[M\"*+\033[M`!!\033[Ma!!",
         {M(Action::Press, 2, 9, 10), M(Action::WheelUp, 0, 0, 0), M(Action::WheelDown, 0, 0, 0)}},
        {"x10 motion", "\033[M@0'", {M(Action::Move, 0, 15, 6)}},
        {"x10 far columns", "\033[M \xff\xff", {M(Action::Press, 0, 222, 222)}},
        {"urxvt mouse", "\033[32;5;6M", {M(Action::Press, 0, 4, 5)}},
        // Replies and markers that are no keys
        {"osc bel", "\033]11;rgb:0000/0000/0000\ax", {C('x')}},
        {"osc st", "\033]0;title\033\\x", {C('x')}},
        {"dcs", "\033P1$r0m\033\\x", {C('x')}},
        {"apc", "\033_Gi=1;OK\033\\x", {C('x')}},
        {"string cut by a sequence", "\033]0;t\033[A", {K(Key::Up)}},
        {"focus", "\033[I\033[Ox", {C('x')}},
        {"bracketed paste", "\033[200~hi\033[201~", {C('h'), C('i')}},
        {"cursor reports", "\033[12;40R\033[1;1R\033[?5;9Rx", {C('x')}},
        {"device attributes", "\033[?1;2c\033[>0;95;0cx", {C('x')}},
        {"unknown csi", "\033[99~\033[5;5;5z\033[1 qx", {C('x')}},
        // Malformed input
        {"csi broken by a control", "\033[1;5\r", {K(Key::Enter)}},
        {"csi broken by esc", "\033[<0;1\033[B", {K(Key::Down)}},
        {"csi broken by a high byte", "\033[1\xc3\xbc", {C850("ü"_cp)}},
        {"x10 broken by a control", "\033[M \r", {K(Key::Enter)}},
        {"ss3 broken", "\033O\r\033O1\t", {alt(C('O')), K(Key::Enter), K(Key::Tab)}},
        {"console prefix broken", "\033[[\r", {K(Key::Enter)}},
        {"huge parameters", "\033[99999999999999999999;5A", {ctrl(K(Key::Up))}},
        {"runaway csi", "\033[" + std::string(1000, '1') + "Az", {C('z')}},
        {"runaway csi broken", "\033[" + std::string(300, ';') + "\r", {K(Key::Enter)}},
        {"runaway ss3", "\033O" + std::string(300, '5') + "Pz", {C('z')}},
        {"runaway osc", "\033]" + std::string(5000, 'x') + "\az", {C('z')}},
        {"runaway dcs", "\033P" + std::string(300, 'x') + "\033\\z", {C('z')}},
        {"runaway string cut", "\033_" + std::string(300, 'x') + "\033[C", {K(Key::Right)}},
    };
    return all;
}

class DecodeTable : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeTable, InOneFeed) { EXPECT_EQ(decodeChunks({GetParam().bytes}, GetParam().utf8), GetParam().expected); }

// Draining after each byte shows that no event comes out early: the Esc of "\033[A" must not turn
// into an Escape key while the rest is still to come. The clock stands still meanwhile, so the
// delay never runs out between bytes.
TEST_P(DecodeTable, ByteByByte) {
    const auto& c = GetParam();
    std::vector<std::string> bytes;
    for (char b : c.bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(decodeChunks(bytes, c.utf8), c.expected);
}

TEST_P(DecodeTable, SplitAnywhere) {
    const auto& c = GetParam();
    // Both pieces are non-empty, so a case of one byte, such as a lone Esc, has no split and the
    // loop does nothing.
    for (size_t i = 1; i < c.bytes.size(); ++i)
        ASSERT_EQ(decodeChunks({c.bytes.substr(0, i), c.bytes.substr(i)}, c.utf8), c.expected) << "split at " << i;
}

INSTANTIATE_TEST_SUITE_P(Input, DecodeTable, ::testing::ValuesIn(cases()), [](const auto& p) {
    std::string name;
    // Test names allow only letters, digits and underscores, so "alt [ before a control" becomes
    // "alt___before_a_control". Two case names that differ only in punctuation would clash. The
    // cast is needed because isalnum is undefined for negative values.
    for (const char* c = p.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// Bytes fed at a time, what next() gives then, and what deadline() says afterwards.
struct Step {
    // Times are in milliseconds from the start of the timeline. An empty deadlineMs means that
    // deadline() must return nothing, not that it goes unchecked.
    int64_t ms;
    std::string bytes;
    Events expected;
    std::optional<int64_t> deadlineMs;
};

struct Timeline {
    const char* name;
    std::vector<Step> steps;
};
void PrintTo(const Timeline& t, std::ostream* os) { *os << t.name; }

class EscapeTiming : public ::testing::TestWithParam<Timeline> {};

TEST_P(EscapeTiming, Follows) {
    // A single decoder lives through all steps, so what one step leaves pending is the starting
    // point of the next. It uses the default encoding, which the split ü in the timelines needs to
    // be UTF-8.
    InputDecoder d;
    for (const auto& s : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "at " << s.ms << " ms");
        // Steps that only let time pass feed an empty string, which must not put off a pending
        // deadline: the lone Esc still has 50 after the step at 49 ms.
        d.feed(s.bytes, s.ms * kMs);
        EXPECT_EQ(drain(d, s.ms * kMs), s.expected);
        // Asked after the drain, since taking out events can settle what was pending.
        if (s.deadlineMs)
            EXPECT_EQ(d.deadline(), *s.deadlineMs * kMs);
        else
            EXPECT_EQ(d.deadline(), std::nullopt);
    }
}

// The numbers assume a delay of 50 ms and have to change with it. New bytes restart the wait:
// "\033[" at 0 is due at 50, and "1;" at 20 moves that to 70. Lateness is judged when bytes
// arrive, even if next() was not called in between, so an a at 80 ms after an Esc at 0 gives
// Escape and a plain a. A stale half-sequence is dropped without any event, but bytes arriving
// later count as fresh input, as the ! after the cut mouse report does.
const Timeline kTimelines[] = {
    {"nothing_fed", {{0, "", {}, {}}, {100, "", {}, {}}}},
    {"lone_esc_after_the_delay",
     {{0, "\033", {}, 50}, {49, "", {}, 50}, {50, "", {K(Key::Escape)}, {}}, {200, "", {}, {}}}},
    {"delay_counts_from_the_esc_byte",
     {{0, "x", {C('x')}, {}}, {10, "y\033", {C('y')}, 60}, {60, "", {K(Key::Escape)}, {}}}},
    {"letter_within_the_delay_is_alt", {{0, "\033", {}, 50}, {30, "a", {alt(C('a'))}, {}}}},
    {"letter_after_the_delay_is_not", {{0, "\033", {}, 50}, {80, "a", {K(Key::Escape), C('a')}, {}}}},
    {"letter_after_esc_came_out", {{0, "\033", {}, 50}, {60, "", {K(Key::Escape)}, {}}, {70, "a", {C('a')}, {}}}},
    {"sequence_spread_over_time", {{0, "\033[", {}, 50}, {20, "1;", {}, 70}, {40, "5A", {ctrl(K(Key::Up))}, {}}}},
    {"utf8_spread_over_time", {{0, "\033\xc3", {}, 50}, {10, "\xbc", {alt(C850("ü"_cp))}, {}}}},
    {"esc_esc_waits_for_a_sequence", {{0, "\033\033", {}, 50}, {20, "[A", {alt(K(Key::Up))}, {}}}},
    {"esc_esc_alone_is_two_escapes", {{0, "\033\033", {}, 50}, {50, "", {K(Key::Escape), K(Key::Escape)}, {}}}},
    {"stale_unfinished_sequence_dropped", {{0, "\033[1;", {}, 50}, {100, "z", {C('z')}, {}}}},
    {"stale_unfinished_string_dropped", {{0, "\033]0;ti", {}, 50}, {100, "z", {C('z')}, {}}}},
    {"stale_runaway_string_dropped", {{0, "\033]" + std::string(400, 't'), {}, {}}, {100, "z", {C('z')}, {}}}},
    {"stale_x10_report_dropped", {{0, "\033[M ", {}, 50}, {100, "!z", {C('!'), C('z')}, {}}}},
};

// These names are used unchanged, so a new timeline needs one made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Input, EscapeTiming, ::testing::ValuesIn(kTimelines),
                         [](const auto& p) { return std::string(p.param.name); });

// What must hold for an event whatever bytes led to it: a mouse event has cells from 0, a button
// from 0 to 2 and an untouched key half, and a key event names a real key.
void expectSane(const InputEvent& e) {
    if (e.type == InputEvent::Type::Mouse) {
        EXPECT_GE(e.mouse.x, 0);
        EXPECT_GE(e.mouse.y, 0);
        EXPECT_GE(e.mouse.button, 0);
        EXPECT_LE(e.mouse.button, 2);
        EXPECT_EQ(e.key, KeyEvent{});
        return;
    }
    EXPECT_NE(e.key.key, Key::None);
    if (e.key.key == Key::Char) {
        // Control bytes must not pass through as characters; 0x01, for one, is reported as the
        // letter a with ctrl set.
        EXPECT_GE(e.key.ch, 0x20);
        EXPECT_NE(e.key.ch, 0x7F);
    } else {
        EXPECT_EQ(e.key.ch, 0);
    }
}

TEST(InputDecoderGarbage, RandomBytesThenAKey) {
    // A fixed seed, and only raw generator values with %, give the same bytes on each run, so a
    // failure can be repeated.
    std::mt19937 rng(1234);
    // Mostly bytes that start or continue sequences, so that many half-sequences get tried.
    const std::string likely = "\033\033\033[[[O]P_<;;0123456789Mm~AZ\a\\\r\xc3\xa9\x80\xff";
    for (bool utf8 : {true, false}) {
        InputDecoder d(utf8);
        int64_t t = 0;
        for (int round = 0; round < 2000; ++round) {
            // 0 to 11 bytes, so some rounds feed nothing and only move the clock.
            std::string chunk(rng() % 12, '\0');
            // Two bytes in three come from the likely set, the third can be anything.
            for (auto& b : chunk) b = rng() % 3 ? likely[rng() % likely.size()] : static_cast<char>(rng() % 256);
            // Steps of 0, 20, 40 or 60 ms: the short ones let a sequence continue across chunks,
            // while 60 is past the delay and makes a pending one stale.
            t += static_cast<int64_t>(rng() % 4) * 20 * kMs;
            d.feed(chunk, t);
            for (const auto& e : drain(d, t)) expectSane(e);
        }
        // A full second makes stale whatever the garbage left half done, so the z cannot be taken
        // as part of it.
        t += kMs * 1000;
        d.feed("z", t);
        const Events tail = drain(d, t);
        ASSERT_FALSE(tail.empty());
        // Only the last event is certain, because a leftover Esc may still come out as an Escape
        // key before the z.
        EXPECT_EQ(tail.back(), C('z'));
        EXPECT_EQ(d.deadline(), std::nullopt);
    }
}

}  // namespace
