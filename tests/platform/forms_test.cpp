// The forms engine on a small window of its own: focus, keys, the timer, the message box.
#include <gtest/gtest.h>

#include <optional>

#include "test_form.h"
#include "message_box_reader.h"
#include "platform/failure.h"
#include "platform/forms/message_box.h"
#include "platform/services/clock.h"

namespace platform {
namespace {

using test::TestForm;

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

// A caption as drawn: "&" marks the access key and goes, "&&" is one "&", a last "&" stays;
// an auto-sized label is as wide as what it shows, and its cells end there.
TEST(Forms, CaptionsShowWithoutTheirMarks) {
    struct Case {
        const char* caption;
        const char* shown;
        int mark;
        uint8_t key;
    };
    const Case cases[] = {
        {"&Oui", "Oui", 0, 'o'},  {"Pile && face", "Pile & face", -1, 0}, {"R&&D &Go", "R&D Go", 4, 'g'},
        {"Fin&", "Fin&", -1, 0},  {"&&&Tout", "&Tout", 1, 't'},           {"", "", -1, 0},
        {"a&b&c", "abc", 1, 'b'},
    };
    for (const Case& c : cases) {
        TestForm t;
        Control& l = t.f.add(Kind::Label, "eti", 0, nullptr);
        l = TestForm::make(l, 1, 7, 1, 1, c.caption, 9);
        l.AutoSize = True;
        l.ForeColor = 15;
        int mark = -2;
        EXPECT_EQ(l.shownCaption(&mark), c.shown) << c.caption;
        EXPECT_EQ(mark, c.mark) << c.caption;
        EXPECT_EQ(l.accessKey(), c.key) << c.caption;
        t.f.Refresh();
        const Rect r = l.screenRect();
        EXPECT_EQ(r.w, int(std::string_view(c.shown).size())) << c.caption;
        EXPECT_EQ(std::string(t.hl.screen().rowText(r.y).substr(std::size_t(r.x), std::size_t(r.w + 1))),
                  std::string(c.shown) + " ")
            << c.caption;
    }
}

TEST(Forms, FocusStartsOnTheFirstTabStopAndMovesOnWhenItsControlIsDisabled) {
    TestForm t;
    EXPECT_EQ(t.f.focused(), t.no);  // TabIndex 1
    t.no->Enabled = False;
    EXPECT_EQ(t.f.focused(), t.ok);
    t.ok->Visible = False;
    EXPECT_EQ(t.f.focused(), t.a);
    EXPECT_THROW(t.ok->SetFocus(), PlatformFailure);
    EXPECT_THROW(t.f.array("opt")(3), PlatformFailure);
}

TEST(Forms, KeysGoToTheFocusedControlAndTheDefaultAndCancelButtons) {
    TestForm t;
    t.ok->SetFocus();
    t.hl.type("x5");
    t.hl.alt('x');  // no control marks x: nothing
    EXPECT_EQ(t.run(), -1);
    EXPECT_EQ(t.keys, (std::vector<int16_t>{'x', '5'}));
    t.hl.alt('b');         // Alt+letter selects an option button too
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

TEST(Forms, F1PressesTheHelpButtonWhileItCanBePressed) {
    TestForm t;
    t.hl.key(Key::F1);  // no help button named: nothing
    EXPECT_EQ(t.run(), -1);
    EXPECT_EQ(t.clicks, 0);
    t.f.help = t.ok;
    t.a->SetFocus();
    t.hl.key(Key::F1);
    EXPECT_EQ(t.run(), -1);
    EXPECT_EQ(t.clicks, 1);
    EXPECT_EQ(t.f.focused(), t.a);  // the focus stays where it was, as with Enter and Esc
    for (int16_t Control::*p : {&Control::Enabled, &Control::Visible}) {
        t.ok->*p = False;
        t.hl.key(Key::F1);
        EXPECT_EQ(t.run(), -1);
        EXPECT_EQ(t.clicks, 1);
        t.ok->*p = True;
    }
}

TEST(MessageBox, IsCentredWithItsTitleInTheTopBorderAndReturnsOne) {
    for (const Text& title : {Text("Titre"), Text()}) {
        TestForm t;
        std::optional<test::ShownBox> box;
        std::string top;
        t.hl.onStarved = [&](HeadlessBackend& h) {
            box = test::readMessageBox(h.screen());
            if (box) top = std::string(h.screen().rowText(box->frame.y).substr(std::size_t(box->frame.x), 80));
            h.type(" ");  // Space presses its OK too
        };
        const Text text = Text(100, 'w') + "\r" + "court";
        EXPECT_EQ(t.app.MsgBox(Text(150, 'a') + " " + text, 0, title), 1);
        ASSERT_TRUE(box);
        // 76 columns of text, a blank on each side, the border: the whole width of the screen.
        const Rect r = box->frame;
        EXPECT_EQ(r.w, 80);
        EXPECT_EQ(r.x, (kScreenWidth - r.w) / 2);
        EXPECT_EQ(r.y, (kScreenHeight - r.h) / 2);
        EXPECT_EQ(box->lines, (std::vector<std::string>{std::string(76, 'a'), std::string(74, 'a'),
                                                        std::string(76, 'w'), std::string(24, 'w'), "court"}));
        EXPECT_EQ(box->title, title);
        // The title stands in the middle of the top border.
        if (!title.empty()) {
            EXPECT_EQ(top.find(" Titre "), std::size_t(r.w - 7) / 2) << top;
        }
        EXPECT_EQ(box->ok.x, r.x + (r.w - box->ok.w) / 2);
    }
}

TEST(Forms, TimerPeriodsAreWholeTicksAndCoalesce) {
    EXPECT_EQ(clock::intervalTicks(1000), 18);
    EXPECT_EQ(clock::intervalTicks(1), 1);
    TestForm t;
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

}  // namespace
}  // namespace platform
