// The forms engine and machine services, on a small window of their own.
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/failure.h"
#include "platform/headless/headless.h"
#include "platform/services/clock.h"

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
    EXPECT_EQ(Text("Temps écoulé"_cp), "Temps \x82" "coul\x82");
    EXPECT_EQ(toUtf8(Text("Août Février Décembre RÉALISATION"_cp)), "Août Février Décembre RÉALISATION");
    EXPECT_EQ(fromUtf8("Règle"), Text("Règle"_cp));
    for (int b = 128; b < 256; ++b) EXPECT_EQ(unicodeToCp850(kCp850[b].unicode), b) << b;
    EXPECT_EQ(kCp850[0xC4].ascii, '-');
    EXPECT_EQ(kCp850[0x82].ascii, 'e');
}

TEST(MessageBox, LinesBreakAtCrLfAndWrapAtBlanksWithin76Columns) {
    struct Case {
        Text text;
        std::vector<Text> lines;
    };
    const Text long76(76, 'x');
    const Case cases[] = {
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\rb", {"a", "", "b"}},
        {"", {""}},
        {"    indented", {"    indented"}},
        {long76, {long76}},
        {long76 + " y", {long76, "y"}},
        {Text(70, 'a') + " bbbbbbbbbb cc", {Text(70, 'a'), "bbbbbbbbbb cc"}},
        {Text(80, 'z'), {Text(76, 'z'), "zzzz"}},  // a word too long is cut
    };
    for (const Case& c : cases) EXPECT_EQ(wrapMessage(c.text), c.lines) << c.text;
}

// A small window of its own: two buttons, an option group and a timer.
struct Banc {
    Headless hl;
    Application app{hl};
    Form f;
    Control *ok, *non, *a, *b, *timer;
    int clicks = 0, timers = 0;
    std::vector<int16_t> keys;

    Banc() {
        f.Caption = "TEST";
        f.Left = 10;
        f.Top = 5;
        f.Width = 40;
        f.Height = 10;
        f.BackColor = 1;
        f.ControlBox = True;
        ok = &f.add(Kind::CommandButton, "ok", 0, nullptr);
        *ok = make(*ok, 1, 1, 10, 3, "&Oui", 2);
        ok->Default = True;
        ok->onClick = [this](Control&) { ++clicks; };
        ok->onKeyPress = [this](Control&, int16_t& k) { keys.push_back(k); };
        non = &f.add(Kind::CommandButton, "non", 0, nullptr);
        *non = make(*non, 12, 1, 10, 3, "&Non", 1);
        non->Cancel = True;
        non->onClick = [this](Control&) { app.End(7); };
        a = &f.add(Kind::OptionButton, "opt", 1, nullptr);
        *a = make(*a, 1, 5, 10, 1, "&Alpha", 3);
        a->Value = True;
        b = &f.add(Kind::OptionButton, "opt", 2, nullptr);
        *b = make(*b, 12, 5, 10, 1, "&Beta", 4);
        b->TabStop = False;
        timer = &f.add(Kind::Timer, "t", 0, nullptr);
        timer->Interval = 1000;
        timer->onTimer = [this](Control&) { ++timers; };
        app.load(f);
        app.show(f);
    }
    static Control make(Control c, int l, int t, int w, int h, const char* cap, int tab) {
        c.Left = uint8_t(l);
        c.Top = uint8_t(t);
        c.Width = uint8_t(w);
        c.Height = uint8_t(h);
        c.Caption = cap;
        c.TabIndex = uint8_t(tab);
        c.TabStop = True;
        c.BackColor = 1;
        return c;
    }
    int run(double seconds = 0) {
        try {
            app.runUntil(hl.now() + int64_t(seconds * 1e9));
        } catch (const ProgramEnd& e) {
            return e.status;
        }
        return -1;
    }
};

TEST(Forms, FocusStartsOnTheFirstTabStopAndMovesOnWhenItsControlIsDisabled) {
    Banc t;
    EXPECT_EQ(t.f.focused(), t.non);  // TabIndex 1
    t.non->Enabled = False;
    EXPECT_EQ(t.f.focused(), t.ok);
    t.ok->Visible = False;
    EXPECT_EQ(t.f.focused(), t.a);
    EXPECT_THROW(t.ok->SetFocus(), PlatformFailure);
    EXPECT_THROW(t.f.array("opt")(3), PlatformFailure);
    EXPECT_THROW(t.app.machine().Sound(36, 1), PlatformFailure);
}

TEST(Forms, KeysGoToTheFocusedControlAndTheDefaultAndCancelButtons) {
    Banc t;
    t.ok->SetFocus();
    t.hl.type("x5");
    t.hl.alt('x');  // no control marks x: nothing
    EXPECT_EQ(t.run(), -1);
    EXPECT_EQ(t.keys, (std::vector<int16_t>{'x', '5'}));
    t.hl.alt('b');  // Alt+letter selects an option button too
    t.hl.key(Key::Enter);  // an option has the focus: the default button
    EXPECT_EQ(t.run(), -1);
    EXPECT_TRUE(t.b->Value);
    EXPECT_FALSE(t.a->Value);
    EXPECT_EQ(t.clicks, 1);
    t.ok->Enabled = False;  // a disabled default button does not answer Enter
    t.hl.key(Key::Enter);
    EXPECT_EQ(t.run(), -1);
    EXPECT_EQ(t.clicks, 1);
    t.hl.key(Key::Escape);
    EXPECT_EQ(t.run(), 7);
}

TEST(MessageBox, IsCentredWithItsTitleInTheTopBorderAndReturnsOne) {
    for (const Text& title : {Text("Titre"), Text()}) {
        Banc t;
        Rect box{};
        std::string top;
        t.hl.onStarved = [&](Headless& h) {
            const Screen& s = h.screen();
            for (int y = 0; y < kScreenHeight && box.w == 0; ++y)
                for (int x = 0; x < kScreenWidth; ++x)
                    if (s.at(x, y).ch == 0xDA && s.at(x, y).attr == attr(7, 0)) {
                        box.x = x;
                        box.y = y;
                        while (s.at(x + box.w, y).ch != 0xBF) ++box.w;
                        while (s.at(x, y + box.h).ch != 0xC0) ++box.h;
                        ++box.w, ++box.h;
                        top = std::string(s.rowText(y).substr(std::size_t(x), std::size_t(box.w)));
                        break;
                    }
            h.type(" ");  // Space presses its OK too
        };
        const Text text = Text(100, 'w') + "\r" + "court";
        EXPECT_EQ(t.app.MsgBox(Text(150, 'a') + " " + text, 0, title), 1);
        // 76 columns of text, a blank on each side, the border: the whole width of the screen.
        EXPECT_EQ(box.w, 80);
        EXPECT_EQ(box.x, (kScreenWidth - box.w) / 2);
        EXPECT_EQ(box.y, (kScreenHeight - box.h) / 2);
        EXPECT_EQ(top.find(title.empty() ? " " : " Titre "), title.empty() ? std::string::npos : std::size_t(box.w - 7) / 2) << top;
    }
}

TEST(Forms, TimerPeriodsAreWholeTicksAndCoalesce) {
    EXPECT_EQ(clock::intervalTicks(1000), 18);
    EXPECT_EQ(clock::intervalTicks(1), 1);
    Banc t;
    const int64_t tick = clock::kNsPerDay / clock::kTicksPerDay;
    t.run(18.0 * double(tick) / 1e9 * 5 + 0.001);
    EXPECT_EQ(t.timers, 5);
    // A handler that runs for ten periods gives one event afterwards.
    t.ok->onClick = [&](Control&) { t.hl.advance(10 * 18 * tick); };
    t.ok->Enabled = True;
    t.hl.alt('o');
    t.run();
    EXPECT_EQ(t.timers, 6);
}

TEST(Machine, TimeOfDayMovesInTicksAndABusyWaitSleepsBetweenThem) {
    Headless hl(2026, 12, 22, 0, 0, 0);
    Machine m(hl);
    EXPECT_EQ(m.Timer(), 0.0f);
    // Polling: the third read in a tick sleeps to the next one instead of spinning.
    int reads = 0;
    float t0 = m.Timer();
    while (m.Timer() - t0 <= 1.0f) ++reads;
    EXPECT_LE(reads, 2 * 20);
    EXPECT_NEAR(m.Timer(), 19 * 86400.0 / 1573040, 1e-3);
    // A day has 1,573,040 ticks; the time of day goes back to 0 at midnight.
    const int64_t midnight = clock::floorDiv(hl.now(), clock::kNsPerDay) * clock::kNsPerDay + clock::kNsPerDay;
    hl.setNow(midnight - 1);
    EXPECT_NEAR(m.Timer(), 86400.0f - 86400.0f / 1573040, 0.01);
    hl.advance(1);
    m.noteWork();
    EXPECT_EQ(m.Timer(), 0.0f);
}

TEST(Machine, ATonesWaitsForThePreviousOneAndReturnsWhileItSounds) {
    Headless hl;
    Machine m(hl);
    const int64_t start = hl.now();
    m.Sound(400, 0.1);
    m.Sound(80, 0.4);
    m.Sound(37, 2);
    ASSERT_EQ(hl.tones.size(), 3u);
    const int64_t tick = clock::kNsPerDay / clock::kTicksPerDay;
    EXPECT_EQ(hl.tones[0].startNs, start);
    EXPECT_NEAR(double(hl.tones[1].startNs - start), 0.1 * double(tick), 2);
    EXPECT_NEAR(double(hl.tones[2].startNs - start), 0.5 * double(tick), 2);
    EXPECT_NEAR(double(hl.tones[2].durationNs), 2.0 * double(tick), 2);
    EXPECT_EQ(hl.now(), hl.tones[2].startNs);  // returned at once
}

TEST(Machine, AClockSetBackHoldsNeitherTonesNorTheTimer) {
    Banc t;
    const int64_t hour = 3'600'000'000'000;
    t.app.machine().Sound(400, 18);  // a second long
    t.hl.advance(-hour);
    const int64_t back = t.hl.now();
    t.app.machine().Sound(400, 0.1);
    EXPECT_EQ(t.hl.tones.back().startNs, back);  // no hour-long wait for the first tone's end
    const int timers = t.timers;
    t.run(2.0);
    EXPECT_GE(t.timers, timers + 1);
}

TEST(Machine, ReseedingTwiceInOneTickWithDrawsBetweenGivesNewNumbers) {
    Headless hl;
    Machine m(hl);
    m.Randomize();
    double a = m.Rnd();
    m.Randomize();
    double b = m.Rnd();
    EXPECT_NE(a, b);
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 1.0);
}

}  // namespace
}  // namespace platform
