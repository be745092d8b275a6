// The sound backend: the square wave, the tone queue and the ALSA speaker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/alsa_speaker.h"
#include "platform/sound/square_wave.h"
#include "platform/sound/tone_queue.h"

namespace platform {
namespace {

// Nanoseconds in one millisecond; SquareWave, ToneQueue and AlsaSpeaker all take durations in
// nanoseconds, so 5.5 ms is 5'500'000.
constexpr int64_t kMs = 1'000'000;

// The buffer starts at 1234, so a sample that render() fails to write shows up as noise where a
// test expects zero. The value from render() counts the samples of tone only, not the silence that
// fills the rest.
std::vector<int16_t> renderAll(SquareWave& w, size_t frames, size_t* toneFrames = nullptr) {
    std::vector<int16_t> out(frames, 1234);
    size_t n = w.render(out.data(), frames);
    if (toneFrames) *toneFrames = n;
    return out;
}

// Sample indexes where the sign flips (zeros carry the previous sign).
std::vector<size_t> crossings(const std::vector<int16_t>& s, size_t end) {
    std::vector<size_t> at;
    // Zero means that no sample with a sign has been seen yet, so the first one sets the sign
    // without counting as a flip: 5, 5, 0, -5 gives just index 3.
    int sign = 0;
    for (size_t i = 0; i < end; ++i) {
        int sg = (s[i] > 0) - (s[i] < 0);
        if (sg == 0) continue;
        if (sign != 0 && sg != sign) at.push_back(i);
        sign = sg;
    }
    return at;
}

struct ToneCase {
    double freq;
    double ms;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ToneCase.
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.freq << " Hz, " << c.ms << " ms"; }

// "55Hz_5_5ms_at_48000"
std::string toneName(const ::testing::TestParamInfo<std::tuple<ToneCase, int>>& info) {
    const auto& [tc, rate] = info.param;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%g", tc.ms);
    std::string name = std::to_string(int(tc.freq)) + "Hz_" + ms + "ms_at_" + std::to_string(rate);
    // Parameterised test names may hold only letters, digits and underscores, so the dot that %g
    // prints for 5.5 has to go.
    for (char& c : name) c = c == '.' ? '_' : c;
    return name;
}

class SquareWaveTone : public ::testing::TestWithParam<std::tuple<ToneCase, int>> {};

TEST_P(SquareWaveTone, HasRequestedFrequencyAndLength) {
    auto [tc, rate] = GetParam();
    SquareWave w(rate);
    w.start(tc.freq, std::llround(tc.ms * kMs));
    // Rounded to the nearest sample: 5.5 ms is 264 samples at 48000 but 242.55, hence 243, at
    // 44100.
    const size_t expected = size_t(std::llround(tc.ms * rate / 1000.0));
    size_t tone = 0;
    // The 500 samples past the end let the test see that the tone stops where it should and that
    // silence follows.
    auto s = renderAll(w, expected + 500, &tone);

    ASSERT_EQ(tone, expected);
    EXPECT_FALSE(w.active());
    for (size_t i = expected; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "after the tone, at " << i;
    int peak = 0;
    for (size_t i = 0; i < expected; ++i) peak = std::max(peak, std::abs(int(s[i])));
    EXPECT_EQ(peak, SquareWave::kAmplitude);
    EXPECT_GT(s[0], 0);  // a fresh wave starts on its high half

    // One flip per half period: count them, and measure the spacing when there are enough.
    const double half = rate / (2.0 * tc.freq);
    auto at = crossings(s, expected);
    // 1000 Hz for 100 ms at 48000 has 24 samples per half period and 4800 in all, so floor(4799 /
    // 24) = 199 flips. The tolerance of one covers a flip that lands right at the end of the tone.
    EXPECT_NEAR(double(at.size()), std::floor(double(expected - 1) / half), 1.0);
    // Each flip is held against its ideal place counted from the start, not from the flip before,
    // so rounding errors that add up over the tone fail here.
    for (size_t k = 0; k < at.size(); ++k) EXPECT_NEAR(double(at[k]), double(k + 1) * half, 1.0);
    // n flips span n - 1 half periods; twice their mean length is the period. The 55 Hz tone is
    // shorter than its first half period and has no flip to measure.
    if (at.size() >= 3) {
        double measured = rate / (2.0 * double(at.back() - at.front()) / double(at.size() - 1));
        EXPECT_NEAR(measured, tc.freq, tc.freq * 0.01);
    }
}

// Two rates times six tones. At 44100 a half period of 3000 Hz is 7.35 samples, so flips fall
// between samples there, while at 48000 it is exactly 8.
INSTANTIATE_TEST_SUITE_P(Table, SquareWaveTone,
                         ::testing::Combine(::testing::Values(ToneCase{55, 5.5}, ToneCase{400, 5.5}, ToneCase{80, 22},
                                                              ToneCase{37, 110}, ToneCase{1000, 100},
                                                              ToneCase{3000, 7}),
                                            ::testing::Values(48000, 44100)),
                         toneName);

TEST(SquareWave, RenderingInPiecesMatchesOneGo) {
    SquareWave whole(48000), pieces(48000);
    whole.start(437, 40 * kMs);
    pieces.start(437, 40 * kMs);
    auto ref = renderAll(whole, 2500);
    std::vector<int16_t> got;
    size_t tone = 0;
    // The chunks add up to the 2500 samples of the reference. The tone's 1920 samples (40 ms) end
    // inside the last chunk, so that one call has to return a partial count and fill up with
    // silence.
    for (size_t chunk : {1, 7, 240, 13, 1000, 1239}) {
        std::vector<int16_t> part(chunk);
        tone += pieces.render(part.data(), chunk);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(tone, 1920u);
    EXPECT_EQ(got, ref);
}

TEST(SquareWave, StartReplacesToneAndKeepsPhase) {
    // Restarting the same pitch mid-wave continues it exactly, no jump back to phase 0.
    SquareWave ref(48000), restarted(48000);
    ref.start(200, 1000 * kMs);
    // 200 Hz has 240 samples per cycle, so the restart after 100 samples falls inside the high
    // half. Going back to phase 0 would move the next flip from sample 120 to 220.
    restarted.start(200, 1000 * kMs);
    auto a = renderAll(ref, 580);
    auto b = renderAll(restarted, 100);
    restarted.start(200, 10 * kMs);
    size_t tone = 0;
    auto b2 = renderAll(restarted, 480, &tone);
    EXPECT_EQ(tone, 480u);
    b.insert(b.end(), b2.begin(), b2.end());
    EXPECT_EQ(a, b);

    // A new pitch takes over at once with its own length: 400 Hz flips every 60 samples.
    SquareWave w(48000);
    w.start(1000, 1000 * kMs);
    renderAll(w, 30);  // phase now in the second half of a 1000 Hz cycle
    // 30 of 48 samples is phase 0.625. At 400 Hz the low half then has 0.375 * 120 = 45 samples
    // left, which makes the first flip come early; that is why only the spacing between flips is
    // compared below.
    w.start(400, 5 * kMs);
    auto s = renderAll(w, 400, &tone);
    EXPECT_EQ(tone, 240u);
    auto at = crossings(s, tone);
    ASSERT_GE(at.size(), 3u);
    for (size_t k = 1; k < at.size(); ++k) EXPECT_NEAR(double(at[k] - at[k - 1]), 60.0, 1.0);
    EXPECT_LT(s[0], 0);  // carried on from where the 1000 Hz wave was
}

TEST(SquareWave, NothingToPlayGivesSilence) {
    struct Case {
        double freq;
        int64_t ns;
    };
    // NaN is listed apart from zero and negative because it compares false with everything, so a
    // check like freq <= 0 would let it through.
    for (Case c : {Case{0, 10 * kMs}, Case{-5, 10 * kMs}, Case{NAN, 10 * kMs}, Case{440, 0}, Case{440, -kMs},
                   Case{440, 5000}}) {  // 5 us rounds to no sample
        SquareWave w(48000);
        // A tone is already playing, so the second start() has to silence it and not merely be
        // ignored.
        w.start(440, 50 * kMs);
        w.start(c.freq, c.ns);
        size_t tone = 9;
        auto s = renderAll(w, 64, &tone);
        EXPECT_EQ(tone, 0u) << c.freq << " Hz, " << c.ns << " ns";
        EXPECT_FALSE(w.active());
        EXPECT_EQ(s, std::vector<int16_t>(64, 0));
    }
}

// ---- ToneQueue ----

TEST(ToneQueue, KeepsOrderAndCatchesUpWhenLate) {
    // A tone may start up to this late at full length; beyond it the lateness is cut from its
    // duration. At slack + 45 ms the third tone, queued at 20 ms, is 25 ms over and keeps 5 of its
    // 30 ms, while the first two have nothing left and are dropped.
    constexpr int64_t slack = ToneQueue::kSlackNs;
    struct Case {
        const char* what;
        int64_t now;  // tones below queued at 0, 10 and 20 ms
        bool fresh;
        std::vector<std::pair<double, int64_t>> expect;  // (freq, duration) popped in turn
    };
    const std::vector<Case> cases = {
        {"on time", 20 * kMs, false, {{100, 30 * kMs}, {200, 30 * kMs}, {300, 30 * kMs}}},
        {"first late by 10 ms", slack + 10 * kMs, false, {{100, 20 * kMs}, {200, 30 * kMs}, {300, 30 * kMs}}},
        {"first two over", slack + 45 * kMs, false, {{300, 5 * kMs}}},
        {"all over", slack + 60 * kMs, false, {}},
        {"all over, fresh stream keeps the newest", slack + 60 * kMs, true, {{300, 30 * kMs}}},
    };
    for (const Case& c : cases) {
        ToneQueue q;
        q.push(100, 30 * kMs, 0);
        q.push(200, 30 * kMs, 10 * kMs);
        q.push(300, 30 * kMs, 20 * kMs);
        std::vector<std::pair<double, int64_t>> got;
        while (auto t = q.pop(c.now, c.fresh)) got.emplace_back(t->freqHz, t->durationNs);
        EXPECT_EQ(got, c.expect) << c.what;
        // Tones that are skipped count as dropped; one that is merely shortened does not.
        EXPECT_EQ(q.dropped(), 3 - c.expect.size()) << c.what;
    }
}

TEST(ToneQueue, FullQueueLosesOldest) {
    ToneQueue q;
    for (size_t i = 0; i < ToneQueue::kCapacity + 3; ++i) q.push(100.0 + double(i), kMs, 0);
    EXPECT_EQ(q.size(), ToneQueue::kCapacity);
    EXPECT_EQ(q.dropped(), 3u);
    // 100, 101 and 102 Hz were pushed out, so the oldest one left is 103.
    EXPECT_EQ(q.pop(0, false)->freqHz, 103.0);
}

// ---- AlsaSpeaker ----

// Everything written to fd 2 while alive, ALSA's own C-level messages included.
class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()) {
        // Text still buffered belongs to the old stderr and must leave before descriptor 2 is
        // redirected.
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    ~StderrCapture() {
        restore();
        std::fclose(file_);
    }
    // Ends the capture, since restore() flushes pending text into the file before it is read;
    // anything printed later goes to the real stderr.
    std::string text() {
        restore();
        std::string s;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) s += char(c);
        return s;
    }

private:
    void restore() {
        // Both text() and the destructor come here. Without this guard the second call would close
        // a descriptor number that may by then belong to something else.
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_ = -1;
};

// Polls until `done` holds; the bound only keeps a broken build from hanging.
bool eventually(const std::function<bool()>& done) {
    // At least ten seconds in all, far more than any condition polled here should need.
    for (int i = 0; i < 10000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST(AlsaSpeaker, MissingDeviceGoesSilentQuietly) {
    // Declared outside the inner block, so the speaker is destroyed before text() is read and
    // messages from its shutdown are captured too.
    StderrCapture err;
    {
        AlsaSpeaker speaker("vantelo_no_such_device");
        speaker.play(440, 5 * kMs);
        speaker.play(880, 100 * kMs);
        EXPECT_TRUE(eventually([&] { return !speaker.available(); }));
        speaker.play(440, 5 * kMs);  // a no-op now
        EXPECT_FALSE(speaker.available());
        EXPECT_FALSE(speaker.stats().open);
        EXPECT_EQ(speaker.stats().tonesStarted, 0u);
    }
    EXPECT_EQ(err.text(), "");
}

TEST(AlsaSpeaker, NullDevicePlaysStopsAndRestarts) {
    StderrCapture err;
    {
        AlsaSpeaker speaker("null");
        // Waits for either outcome, open or given up, before deciding whether to skip.
        if (!eventually([&] { return speaker.stats().open || !speaker.available(); }) || !speaker.available())
            GTEST_SKIP() << "no ALSA null device here";
        int rate = speaker.stats().sampleRate;
        // A slow machine may drop a late tone instead of playing it, so only the sum of both
        // counters is certain.
        auto handled = [&] { return speaker.stats().tonesStarted + speaker.stats().tonesDropped; };
        EXPECT_TRUE(rate == 44100 || rate == 48000) << rate;

        speaker.play(55, 5'500'000);
        speaker.play(400, 5'500'000);
        speaker.play(37, 110 * kMs);
        ASSERT_TRUE(eventually([&] { return handled() == 3; }));
        // Half a second of silence later the stream stops, then a tone restarts it.
        ASSERT_TRUE(eventually([&] { return !speaker.stats().streaming; }));
        // All three tones shared one stream; only the silence after them ends it.
        EXPECT_EQ(speaker.stats().streamStarts, 1u);
        speaker.play(1000, 100 * kMs);
        ASSERT_TRUE(eventually([&] { return speaker.stats().streamStarts == 2; }));
        ASSERT_TRUE(eventually([&] { return handled() == 4; }));
        EXPECT_TRUE(speaker.available());
        speaker.play(80, 22 * kMs);  // destroyed mid-tone
    }
    EXPECT_EQ(err.text(), "");
}

}  // namespace
}  // namespace platform
