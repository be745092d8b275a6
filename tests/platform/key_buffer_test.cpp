// The keyboard buffer: keys typed while a handler runs, 15 kept in order, the rest dropped
// with the short beep; on the headless platform, keys typed at virtual times.
#include <gtest/gtest.h>

#include <ostream>

#include "test_form.h"

namespace platform {
namespace {

using test::TestForm;

constexpr int64_t kMs = 1'000'000;

// The OK button's click runs two seconds, as a roll of the dice does.
struct LongHandler : TestForm {
    int64_t start = 0;
    std::vector<int64_t> keyTimes;
    LongHandler() {
        ok->SetFocus();
        ok->onClick = [this](Control&) {
            ++clicks;
            hl.sleepUntilNs(hl.now() + 2000 * kMs);
        };
        ok->onKeyPress = [this](Control&, int16_t& k) {
            keys.push_back(k);
            keyTimes.push_back(hl.now());
        };
        start = hl.now();
        hl.key(Key::Enter);
    }
    int beeps() const {
        int n = 0;
        for (const auto& t : hl.tones) n += t.frequencyHz == KeyBuffer::kBeepHz && t.durationNs == KeyBuffer::kBeepNs;
        return n;
    }
};

struct Typing {
    const char* name;
    int count;
    int64_t firstMs, everyMs;  // from the click
    int kept, beeps;
};
void PrintTo(const Typing& t, std::ostream* os) { *os << t.name; }

class KeyBufferTyping : public ::testing::TestWithParam<Typing> {};

TEST_P(KeyBufferTyping, FifteenKeptInOrderTheRestDroppedWithTheBeep) {
    const Typing& c = GetParam();
    LongHandler t;
    for (int i = 0; i < c.count; ++i) {
        KeyEvent k;
        k.key = Key::Char;
        k.ch = uint8_t('a' + i % 26);
        t.hl.typeAt(t.start + (c.firstMs + i * c.everyMs) * kMs, InputEvent::of(k));
    }
    EXPECT_EQ(t.run(10), -1);
    EXPECT_EQ(t.clicks, 1);
    ASSERT_EQ(int(t.keys.size()), c.kept);
    // The first 15 typed, in order, right after the handler; the rest once typed.
    for (int i = 0; i < c.kept; ++i) {
        const int typed = i < 15 ? i : i + (c.count - c.kept);
        EXPECT_EQ(t.keys[std::size_t(i)], 'a' + typed % 26) << i;
        const int64_t at = c.firstMs + typed * c.everyMs;
        EXPECT_EQ(t.keyTimes[std::size_t(i)] - t.start, i < 15 && at < 2000 ? 2000 * kMs : at * kMs) << i;
    }
    EXPECT_EQ(t.beeps(), c.beeps);
    EXPECT_EQ(t.hl.keyBuffer().dropped(), uint64_t(c.count - c.kept));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyBufferTyping,
                         ::testing::Values(Typing{"Fifteen", 15, 100, 10, 15, 0}, Typing{"Sixteen", 16, 100, 10, 15, 1},
                                           // A paste: all at once, one beep for them all.
                                           Typing{"AThousandAtOnce", 1000, 100, 0, 15, 1},
                                           // Held down: a beep for each key dropped, none over another; once the
                                           // handler is over, the keys typed come as they are typed.
                                           Typing{"HeldThroughTheHandler", 40, 100, 100, 35, 5}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(KeyBuffer, CtrlCBehindAFloodEndsAtOnce) {
    LongHandler t;
    for (int i = 0; i < 1000; ++i) t.hl.typeAt(t.start + 500 * kMs, Key::Tab);
    t.hl.breakAt(t.start + 1000 * kMs);
    EXPECT_EQ(t.run(10), 130);
    EXPECT_EQ(t.hl.now() - t.start, 1000 * kMs);
}

TEST(KeyBuffer, BeepsThroughTheBackendItServes) {
    HeadlessBackend hl;
    KeyBuffer b(hl);
    const InputEvent e = InputEvent::of(KeyEvent{Key::Tab});
    for (std::size_t i = 0; i < KeyBuffer::kCapacity; ++i) EXPECT_TRUE(b.add(e, 0));
    EXPECT_FALSE(b.add(e, 0));
    EXPECT_FALSE(b.add(e, KeyBuffer::kBeepNs - 1));  // the beep still sounds
    EXPECT_FALSE(b.add(e, KeyBuffer::kBeepNs));
    EXPECT_EQ(hl.tones.size(), 2u);
    EXPECT_EQ(b.dropped(), 3u);
    for (std::size_t i = 0; i < KeyBuffer::kCapacity; ++i) EXPECT_EQ(b.take(), e);
    EXPECT_FALSE(b.take());
    EXPECT_TRUE(b.add(e, 0));  // room again
}

}  // namespace
}  // namespace platform
